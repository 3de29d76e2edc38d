#pragma once
// A camera of the screenshot's own on one bike: the player's or computer rider N's, from behind,
// from its right side, from ahead looking back, or from above. It shows a rider's sparks, dust
// and marks without taking the race's camera, whose buttons steer the player, and it only reads
// the bike, so the race runs as it would unwatched.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"

namespace platform {
class Camera;
class Engine;
class GameObject;
}  // namespace platform

namespace game {

enum class WatchAngle { Behind, Side, Ahead, Above };

// The names --watch takes, in the order of WatchAngle.
const std::vector<std::string>& watchAngleNames();
std::optional<WatchAngle> watchAngleNamed(std::string_view name);

class RiderWatch {
 public:
  // rider 0: the player's bike; N: /Riders/RiderN. Throws std::runtime_error when the race has
  // no such bike.
  RiderWatch(platform::Engine& engine, int rider, WatchAngle angle);
  // After every frame: the camera goes to the bike where it is now (and stays once it is gone).
  void afterFrame();

 private:
  platform::Handle<platform::GameObject> bike_;
  platform::Camera* camera_ = nullptr;
  WatchAngle angle_;
};

}  // namespace game
