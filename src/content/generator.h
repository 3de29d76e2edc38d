#pragma once
// Content generators: code that builds objects from compact data, named in a content file as
//   {"name": "Track", "generate": {"type": "track", "file": "tracks/level01.json"}}
// The generator fills the object with children and components while the scene is being built.

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace content {

class JsonDocument;

struct GeneratorCall {
  platform::World& world;
  platform::GameObject& target;
  const nlohmann::json& args;  // the "generate" object
  // Throws ContentError at the line of args (or of one of its members).
  std::function<void(const std::string& member, const std::string& message)> fail;
  // A data file relative to the content folder, parsed and remembered.
  std::function<const JsonDocument&(const std::string& file)> open;
  const std::filesystem::path& contentRoot;
  // An object the generator leaves unbuilt, as a chosen group leaves its other children: empty
  // and inactive, of that name; references into it read as none.
  std::function<platform::GameObject&(platform::GameObject& parent, const std::string& name)>
      leaveUnbuilt;
};

using Generator = std::function<void(const GeneratorCall&)>;

class GeneratorRegistry {
 public:
  static GeneratorRegistry& instance();
  void add(const std::string& type, Generator generator) {
    generators_[type] = std::move(generator);
  }
  const Generator* find(const std::string& type) const;

 private:
  std::map<std::string, Generator> generators_;
};

}  // namespace content
