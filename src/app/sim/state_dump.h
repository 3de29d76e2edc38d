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
// The simulated ad network: what the game asked of each ad unit, and every ad object's state.
nlohmann::json dumpAds(platform::Engine& engine);
// The analytics events of this run and the file they went to.
nlohmann::json dumpAnalytics(platform::Engine& engine);

}  // namespace sim
