#pragma once
// The moments worth a picture in a race, for `kestrova --screenshot … --trace FILE`: each
// rider's crashes, collision sparks, wheel dust and skid-mark trails, with the game time they
// began and how long they lasted. It only reads the bikes and their effects after each frame,
// so a race watched is the race unwatched.
//
// An effect that pauses for less than kGap seconds goes on as the same event; one still under
// way when the log is read ends there.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace game {

struct RaceEvent {
  enum Kind { Crash, Sparks, Dust, Skid };
  Kind kind = Crash;
  std::string racer;  // "Player" or "RiderN", as --follow N names it
  std::string name;   // the name on the standings board ("" when none)
  double time = 0;    // game seconds on the caller's clock, when it began
  double seconds = 0;
  // The bike's top speed over the kGap seconds up to its start, in the game's speed units: a
  // hit's sparks show the speed of the hit, not what was left of it.
  float speed = 0;
  float intensity = 0;  // skid marks: the darkest mark of the trail; otherwise 0
  std::string surface;  // dust and skid marks: the tag of the ground under the wheel
  // Sparks: the racer whose bike was within kNear metres of them as they began (a bump between
  // bikes); "" when none was (a barrier, the ground, a prop).
  std::string near;
  platform::Vec3 at;  // where it began: the bike, or for sparks where they flew
};

const char* kindName(RaceEvent::Kind kind);

class RaceEventLog {
 public:
  static constexpr double kGap = 0.25;
  static constexpr float kNear = 2.0f;

  // The player's bike and every active computer rider of a loaded race.
  void watchRace(platform::Engine& engine);
  // One bike under a racer's name.
  void watch(const std::string& racer, platform::GameObject& bike);
  // After every frame, with the game time on the caller's clock.
  void afterFrame(double time);

  // In the order they began; the ones still under way end at the last frame seen.
  std::vector<RaceEvent> events() const;
  // A CSV of events(), with a header row.
  void writeCsv(std::ostream& out) const;

 private:
  struct Running {
    bool active = false;
    double lastOn = 0;
    RaceEvent event;
  };
  struct Watched {
    std::string racer, name;
    platform::Handle<platform::GameObject> bike;
    float recentSpeed = 0;  // the top speed lately, seen at recentAt
    double recentAt = 0;
    Running effects[4];  // by RaceEvent::Kind
  };
  // Starts, continues or ends one effect; true when it started now.
  bool track(Watched& w, Running& r, RaceEvent::Kind kind, bool on, double time);
  std::string nearestTo(const Watched& self, platform::Vec3 at) const;

  std::vector<Watched> watched_;
  std::vector<RaceEvent> done_;
  double last_ = 0;
};

}  // namespace game
