/*
 * Keeps an extra camera on one bike. The constructor finds the bike and creates the camera;
 * afterFrame then places it from the bike's position and level heading, using the offsets of the
 * chosen angle.
 */
#include "app/game/rider_watch.h"

#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "race/GameManager.h"

namespace game {

const std::vector<std::string>& watchAngleNames() {
  static const std::vector<std::string> names = {"behind", "side", "ahead", "above"};
  return names;
}

// The position in the name list becomes the enum value, so both must keep the same order: "ahead"
// is at index 2, which is WatchAngle::Ahead. An unknown name gives nullopt.
std::optional<WatchAngle> watchAngleNamed(std::string_view name) {
  const auto& names = watchAngleNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<WatchAngle>(i);
  return std::nullopt;
}

RiderWatch::RiderWatch(platform::Engine& engine, int rider, WatchAngle angle) : angle_(angle) {
  platform::GameObject* bike = nullptr;
  if (rider > 0) {
    bike = engine.world().findPath("/Riders/Rider" + std::to_string(rider));
    if (!bike)
      throw std::runtime_error("--follow: the level has no rider " + std::to_string(rider));
  } else if (GameManager* gm = GameManager::instance.get()) {
    bike = gm->PlayerBike.get();
  }
  if (!bike) throw std::runtime_error("--watch: the race has no player bike");
  bike_ = *bike;
  platform::GameObject& o = engine.world().createObject("Screenshot Camera");
  camera_ = &o.addComponent<platform::Camera>();
  camera_->depth = 100;  // over every camera of the scene
  camera_->farClipPlane = 1500;
}

void RiderWatch::afterFrame() {
  using platform::Vec3;
  const platform::GameObject* watched = bike_.get();
  if (!watched) return;
  const platform::Transform& bike = watched->transform();
  // Level with the ground, so a bike leaning into a bend or lying after a crash keeps the view.
  Vec3 ahead = bike.forward();
  ahead.y = 0;
  // A bike pointing straight up has no level heading left, and normalizing almost nothing would
  // give a wild direction, so world +Z stands in.
  ahead = ahead.magnitude() > 0.1f ? ahead.normalized() : Vec3{0, 0, 1};
  const Vec3 right = platform::cross(Vec3::up(), ahead);
  const Vec3 at = bike.position();
  Vec3 eye, target;
  switch (angle_) {
    case WatchAngle::Behind:
      // For a bike at the origin heading along +Z, the eye is at (0, 3, -7) and looks at (0, 0,
      // 2).
      eye = at - ahead * 7.0f + Vec3{0, 3.0f, 0};
      target = at + ahead * 2.0f;
      break;
    case WatchAngle::Side:
      eye = at + right * 6.0f - ahead * 1.0f + Vec3{0, 1.8f, 0};
      target = at + Vec3{0, 0.3f, 0};
      break;
    case WatchAngle::Ahead:  // what the bike leaves on the road behind it
      eye = at + ahead * 8.0f + Vec3{0, 3.5f, 0};
      target = at - ahead * 3.0f;
      break;
    case WatchAngle::Above:
      eye = at - ahead * 4.0f + right * 4.0f + Vec3{0, 9.0f, 0};
      target = at - ahead * 2.0f;
      break;
  }
  platform::Transform& cam = camera_->transform();
  // Moved first, because lookAt turns the camera from where it stands.
  cam.setPosition(eye);
  cam.lookAt(target);
}

}  // namespace game
