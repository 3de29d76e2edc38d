/*
 * Turns the per-frame state of the watched bikes into a list of timed events. watchRace or watch
 * fills the list of bikes; afterFrame then samples each bike's crash flag, sparks, dust and skid
 * marks and passes every one to track, which opens, extends or closes that effect's event. Closed
 * events collect in done_, while running ones stay with their bike. events() joins the two, and
 * writeCsv prints the result.
 */
#include "app/game/race_events.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "bike/BikeControl.h"
#include "bike/Skidmarks.h"
#include "bike/WheelSkidmarks.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_effect.h"
#include "race/GameManager.h"
#include "standings/PositionManager.h"

namespace game {

namespace {

// The most riders a race scene can hold (--follow's range).
constexpr int kMaxRiders = 16;

// Gives "" when the wheel has no collider or touches nothing, which lets the caller try the next
// wheel or a later frame.
std::string groundTag(const WheelComponent& w) {
  const platform::WheelCollider* c = w.collider.get();
  platform::WheelHit hit;
  if (!c || !c->getGroundHit(hit) || !hit.collider) return "";
  return hit.collider->gameObject().tag();
}

}  // namespace

const char* kindName(RaceEvent::Kind kind) {
  switch (kind) {
    case RaceEvent::Crash:
      return "crash";
    case RaceEvent::Sparks:
      return "sparks";
    case RaceEvent::Dust:
      return "dust";
    case RaceEvent::Skid:
      return "skid";
  }
  return "?";
}

// Rider numbers start at 1, and a missing or inactive one is skipped without ending the search.
// Riders are picked once, here: one activated later is not added.
void RaceEventLog::watchRace(platform::Engine& engine) {
  if (GameManager* gm = GameManager::instance.get())
    if (platform::GameObject* player = gm->PlayerBike.get()) watch("Player", *player);
  for (int n = 1; n <= kMaxRiders; ++n) {
    platform::GameObject* rider = engine.world().findPath("/Riders/Rider" + std::to_string(n));
    if (rider && rider->activeInHierarchy()) watch("Rider" + std::to_string(n), *rider);
  }
}

void RaceEventLog::watch(const std::string& racer, platform::GameObject& bike) {
  Watched w;
  w.racer = racer;
  if (auto* standings = bike.getComponent<PositionManager>()) w.name = standings->Playername;
  w.bike = bike;
  watched_.push_back(std::move(w));
}

// An effect that is off closes its event only once kGap has passed since it was last on, and the
// length runs to that last moment, not to the closing. On from 10.0 to 10.5 and again at 10.7 is
// one event of 0.7 s so far; if it stays off after 10.5, it closes at 10.75 or later with 0.5 s.
bool RaceEventLog::track(Watched& w, Running& r, RaceEvent::Kind kind, bool on, double time) {
  if (!on) {
    if (r.active && time - r.lastOn >= kGap) {
      done_.push_back(r.event);
      r.active = false;
    }
    return false;
  }
  const bool starts = !r.active;
  if (starts) {
    r.active = true;
    // Clears the surface, neighbour and intensity left from this effect's previous event.
    r.event = RaceEvent{};
    r.event.kind = kind;
    r.event.racer = w.racer;
    r.event.time = time;
    if (platform::GameObject* bike = w.bike.get()) {
      r.event.at = bike->transform().position();
      // Read now: the player's standings take the stored name on their first frame.
      if (auto* standings = bike->getComponent<PositionManager>()) w.name = standings->Playername;
    }
    r.event.name = w.name;
    r.event.speed = w.recentSpeed;
  }
  r.lastOn = time;
  // Zero for an effect seen in a single frame.
  r.event.seconds = time - r.event.time;
  return starts;
}

// The search starts at kNear and tightens with each closer bike: with others at 1.5 m and 0.8 m
// the second is named, and one at exactly 2 m still counts. Distances are to each bike's own
// position, and only watched racers can be found.
std::string RaceEventLog::nearestTo(const Watched& self, platform::Vec3 at) const {
  std::string nearest;
  float best = kNear;
  for (const Watched& other : watched_) {
    const platform::GameObject* bike = other.bike.get();
    if (&other == &self || !bike || !bike->activeInHierarchy()) continue;
    const float d = platform::distance(bike->transform().position(), at);
    if (d <= best) {
      best = d;
      nearest = other.racer;
    }
  }
  return nearest;
}

// Call it after the engine's frame, with a time that does not run backwards. A bike that is gone
// or inactive has no control here, so its effects all read as off and its running events close
// after kGap.
void RaceEventLog::afterFrame(double time) {
  last_ = time;
  for (Watched& w : watched_) {
    platform::GameObject* bike = w.bike.get();
    BikeControl* control =
        bike && bike->activeInHierarchy() ? bike->getComponent<BikeControl>() : nullptr;
    const platform::ParticleEffect* spark = nullptr;
    bool dust = false, skid = false;
    std::string dustOn, skidOn;
    float darkest = 0;
    if (control) {
      for (const auto& h : control->contactSparkeList)
        if (const platform::ParticleEffect* p = h.get();
            p && !spark && p->isActiveAndEnabled() && p->isPlaying())
          spark = p;
      // Particle[i] belongs to wheels[i], so the shorter list sets the limit.
      for (size_t i = 0; i < control->wheels.size() && i < control->Particle.size(); ++i) {
        const platform::GameObject* o = control->Particle[i].get();
        const auto* p = o ? o->getComponent<platform::ParticleEffect>() : nullptr;
        if (!p || !p->isActiveAndEnabled() || !p->isEmitting()) continue;
        dust = true;
        if (dustOn.empty()) dustOn = groundTag(control->wheels[i]);
      }
      for (const WheelComponent& wheel : control->wheels) {
        const platform::WheelCollider* c = wheel.collider.get();
        const auto* emitter = c ? c->gameObject().getComponent<WheelSkidmarks>() : nullptr;
        // A negative lastSkidmark means the wheel has no current mark; otherwise it is an index
        // into the shared marks, checked against their size below.
        if (!emitter || !emitter->enabled() || emitter->lastSkidmark < 0) continue;
        skid = true;
        if (skidOn.empty()) skidOn = groundTag(wheel);
        if (const Skidmarks* marks = emitter->skidmarks.get();
            marks && emitter->lastSkidmark < static_cast<int>(marks->skidmarks.size()))
          darkest = std::max(darkest, marks->skidmarks[emitter->lastSkidmark].intensity);
      }
    }
    // Holds the recent peak: after 40 at 5.00 s, a drop to 12 at 5.10 leaves 40 in place, and the
    // lower speed is taken only once more than 0.25 s have passed. This has to come before the
    // track calls, which copy the value into a starting event.
    if (control && (control->speed >= w.recentSpeed || time - w.recentAt > kGap)) {
      w.recentSpeed = control->speed;
      w.recentAt = time;
    }
    track(w, w.effects[RaceEvent::Crash], RaceEvent::Crash, control && control->crash, time);
    Running& sparks = w.effects[RaceEvent::Sparks];
    // track returns true only when the effect is on, so spark is not null here. Place and
    // neighbour are fixed at the start and replace the bike's own position.
    if (track(w, sparks, RaceEvent::Sparks, spark != nullptr, time)) {
      sparks.event.at = spark->transform().position();
      sparks.event.near = nearestTo(w, sparks.event.at);
    }
    // The ground under a wheel is read once a wheel that is down shows the effect.
    Running& d = w.effects[RaceEvent::Dust];
    track(w, d, RaceEvent::Dust, dust, time);
    // Filled once and then kept, even if the wheel moves on to other ground.
    if (dust && d.event.surface.empty()) d.event.surface = dustOn;
    Running& s = w.effects[RaceEvent::Skid];
    track(w, s, RaceEvent::Skid, skid, time);
    if (skid && s.event.surface.empty()) s.event.surface = skidOn;
    if (skid) s.event.intensity = std::max(s.event.intensity, darkest);
  }
}

// Running events are copied, not closed, so the log can be read midway and carry on.
std::vector<RaceEvent> RaceEventLog::events() const {
  std::vector<RaceEvent> all = done_;
  for (const Watched& w : watched_)
    for (const Running& r : w.effects)
      if (r.active) all.push_back(r.event);
  // done_ is in order of ending, so a long skid can stand after a short crash that began later.
  std::stable_sort(all.begin(), all.end(),
                   [](const RaceEvent& a, const RaceEvent& b) { return a.time < b.time; });
  return all;
}

void RaceEventLog::writeCsv(std::ostream& out) const {
  out << "time,racer,name,event,seconds,speed,intensity,surface,near,x,y,z\n";
  for (const RaceEvent& e : events())
    out << fmt::format("{:.2f},{},{},{},{:.2f},{:.1f},{:.3f},{},{},{:.1f},{:.1f},{:.1f}\n", e.time,
                       e.racer, e.name, kindName(e.kind), e.seconds, e.speed, e.intensity,
                       e.surface, e.near, e.at.x, e.at.y, e.at.z);
}

}  // namespace game
