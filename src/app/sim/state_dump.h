#pragma once
// JSON views of the running game for scenario dumps and expectations.

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
class GameObject;
class Component;
class LogCapture;
}  // namespace platform

namespace sim {

nlohmann::json dumpStore(platform::Engine& engine);
nlohmann::json dumpComponent(const platform::Component& component);
nlohmann::json dumpObject(const platform::GameObject& object, bool withChildren);
// Every top object and its descendants: path and active flag only.
nlohmann::json dumpHierarchy(platform::Engine& engine);
nlohmann::json dumpTime(platform::Engine& engine);
nlohmann::json dumpLog(const platform::LogCapture& log);

}  // namespace sim
