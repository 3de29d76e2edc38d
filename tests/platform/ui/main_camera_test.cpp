// Camera::main keeps its answer between calls: after every kind of change it must still be what a
// fresh search finds.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/engine.h"
#include "platform/render/camera.h"

using namespace platform;

namespace {

// Walks one world through a chain of changes, comparing the kept answer after each with the
// expected camera and with a fresh search. The steps build on one another, so their order matters:
// moving or removing one changes what later ones should find.
TEST(MainCamera, AfterEachChangeTheCachedAnswerIsTheSearchedOne) {
  Engine engine;
  World& w = engine.world();
  // The tag is set before the camera is added, so each camera made here is a candidate from the
  // start.
  auto camera = [&](const char* name, GameObject* parent = nullptr) -> Camera& {
    auto& o = w.createObject(name, parent);
    o.setTag("MainCamera");
    return o.addComponent<Camera>();
  };
  Camera& first = camera("first");
  auto& rig = w.createObject("rig");
  Camera& second = camera("second", &rig);
  // Filled in by a later step; the lambdas capture it by reference, so they read the value it has
  // when they run.
  Camera* extra = nullptr;
  struct Step {
    const char* change;
    std::function<void()> apply;
    std::function<Camera*()> want;
  };
  // Near the end the rig gets the tag but has no camera, so the answer stays. Marking the second's
  // object for destroy must drop its camera at once, before the frame that removes it.
  const Step steps[] = {
      {"two tagged cameras: the first made", [] {}, [&] { return &first; }},
      {"the first disabled", [&] { first.setEnabled(false); }, [&] { return &second; }},
      {"the second's parent deactivated", [&] { rig.setActive(false); }, [] { return nullptr; }},
      {"the parent active again", [&] { rig.setActive(true); }, [&] { return &second; }},
      {"the first enabled", [&] { first.setEnabled(true); }, [&] { return &first; }},
      {"the first untagged", [&] { first.gameObject().setTag("Untagged"); },
       [&] { return &second; }},
      {"tagged again", [&] { first.gameObject().setTag("MainCamera"); }, [&] { return &first; }},
      {"the first's object deactivated", [&] { first.gameObject().setActive(false); },
       [&] { return &second; }},
      {"and active again", [&] { first.gameObject().setActive(true); }, [&] { return &first; }},
      {"a second camera on the first's object, the first disabled",
       [&] {
         extra = &first.gameObject().addComponent<Camera>();
         first.setEnabled(false);
       },
       [&] { return extra; }},
      {"the extra one destroyed (at the end of the frame)",
       [&] {
         // Destroying is put off until the frame ends, hence the frame call before the answer is
         // checked.
         w.destroy(*extra);
         engine.frame();
       },
       [&] { return &second; }},
      {"an untagged object tagged", [&] { w.findPath("/rig")->setTag("MainCamera"); },
       [&] { return &second; }},
      {"the second's object marked for destroy", [&] { w.destroy(second.gameObject()); },
       [] { return nullptr; }},
      {"a new camera made", [&] { camera("third"); },
       [&] { return w.find("third")->getComponent<Camera>(); }},
      {"the destroy done", [&] { engine.frame(); },
       [&] { return w.find("third")->getComponent<Camera>(); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.change);
    Camera::main();  // warm the cache before the change
    s.apply();
    // The expected camera is worked out after the change, since some steps make the camera they
    // expect. Comparing with the search alone would miss a mistake that both share.
    EXPECT_EQ(Camera::main(), s.want());
    EXPECT_EQ(Camera::main(), Camera::findMain());
  }
}

TEST(MainCamera, AnotherEngineDoesNotSeeTheLastOnesCamera) {
  // The same steps in each engine: only every other camera is tagged.
  for (int round = 0; round < 4; ++round) {
    // The engine dies at the end of each round, and the next can be allocated at the same address,
    // so an answer kept from round 0 must not show up in round 1, where no camera is tagged.
    auto engine = std::make_unique<Engine>();
    auto& o = engine->world().createObject("cam");
    o.setTag(round % 2 == 0 ? "MainCamera" : "Player");
    Camera& c = o.addComponent<Camera>();
    EXPECT_EQ(Camera::main(), round % 2 == 0 ? &c : nullptr) << round;
  }
}

// Asks for the main camera from its hooks, while its object's subtree changes state.
class Asker : public Component {
  KESTROVA_COMPONENT(Asker)
 public:
  int mismatches = 0, asked = 0;
  void onShown() override { ask(); }
  void onHidden() override { ask(); }

 private:
  // Counts mismatches rather than asserting, so the test can also check that the hooks ran at all.
  void ask() {
    ++asked;
    if (Camera::main() != Camera::findMain()) ++mismatches;
  }
};

TEST(MainCamera, HooksRunningWhileASubtreeChangesSeeTheSearchedAnswer) {
  Engine engine;
  World& w = engine.world();
  auto& parent = w.createObject("parent");
  auto& asker = parent.addComponent<Asker>();
  auto& cam = w.createObject("cam", &parent);
  cam.setTag("MainCamera");
  cam.addComponent<Camera>();
  Camera::main();
  parent.setActive(false);  // the asker is hidden before the camera below it
  parent.setActive(true);
  // Once when the component was added to an active object, once on hiding and once on showing
  // again.
  EXPECT_EQ(asker.asked, 3);
  EXPECT_EQ(asker.mismatches, 0);
}

}  // namespace
