#pragma once
// Field values to and from JSON, shared by content files and kestrova-sim scenarios.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/reflection.h"

namespace content {

struct ConvertError {
  nlohmann::json::json_pointer at;  // relative to the converted value
  std::string message;
  bool unresolved = false;  // a path that names no object (yet)
};

// What a path names: an object, nothing found (null), or `none`: the path leads into an object
// that the scene left unbuilt, so a reference through it reads as none.
struct Resolved {
  Resolved(platform::GameObject* o = nullptr) : object(o) {}  // NOLINT: an object converts
  static Resolved noneHere() {
    Resolved r;
    r.none = true;
    return r;
  }
  platform::GameObject* object = nullptr;
  bool none = false;
};

using PathResolver = std::function<Resolved(const std::string&)>;

// Throws ConvertError.
platform::Value jsonToValue(const nlohmann::json& v, const platform::FieldShape& shape,
                            const PathResolver& resolve);
// Object references become their paths (null when gone).
nlohmann::json valueToJson(const platform::Value& v);
// As above, with bindings written as {"target", "component", "call", "arg"}.
nlohmann::json valueToJson(const platform::Value& v, const platform::FieldShape& shape);

}  // namespace content
