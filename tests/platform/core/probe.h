/*
 * Turns component hooks into data that tests can compare: some write "label:hook" entries to a
 * shared journal, while the frame, late-frame and physics-step hooks raise counters. The label is
 * read when a hook runs, so renaming a probe affects later entries only. Its fields and operations
 * are also registered for access by name.
 */
#pragma once
// A component that records its hooks into a shared journal, for lifecycle tests.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace testing_support {

// An inline function has one static for the whole program, so every test file that includes this
// header sees the same list.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public platform::Component {
  KESTROVA_COMPONENT(Probe)
 public:
  std::string label = "p";
  int hits = 0;
  float speed = 0;
  bool flag = false;
  platform::Handle<platform::GameObject> target;
  platform::Handle<Probe> peer;
  std::vector<platform::Handle<platform::GameObject>> targets;
  static int statics;  // survives scene loads

  static void reflect(platform::TypeBuilder<Probe>& t) {
    // The counters and logFrames are not registered, so they can't be reached by name.
    t.field("label", &Probe::label)
        .field("hits", &Probe::hits)
        .field("speed", &Probe::speed)
        .field("flag", &Probe::flag)
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("targets", &Probe::targets)
        .op("Hit", &Probe::Hit)
        .op("AddHits", &Probe::AddHits)
        .op("SetLabel", &Probe::SetLabel)
        .op("SetSpeed", &Probe::SetSpeed)
        .op("SetFlag", &Probe::SetFlag);
  }
  void Hit() {
    ++hits;
    note("Hit");
  }
  void AddHits(int n) { hits += n; }
  void SetLabel(std::string s) { label = std::move(s); }
  void SetSpeed(float s) { speed = s; }
  void SetFlag(bool b) { flag = b; }

  void onCreated() override { note("created"); }
  void onShown() override { note("shown"); }
  void onHidden() override { note("hidden"); }
  void onStarted() override { note("started"); }
  void onFrame() override {
    ++frames;
    // Off by default, so that tests which compare the whole journal don't have to list every
    // frame.
    if (logFrames) note("frame");
  }
  void onLateFrame() override { ++lateFrames; }
  void onPhysicsStep() override { ++steps; }
  void onDestroyed() override { note("destroyed"); }

  int frames = 0, lateFrames = 0, steps = 0;
  bool logFrames = false;

 private:
  void note(const std::string& what) { journal().push_back(label + ":" + what); }
};

inline int Probe::statics = 0;

}  // namespace testing_support
