// The police bike's twelve-step light pattern and its siren.
#include <gtest/gtest.h>

#include <string>

#include "bike/PoliceLights.h"
#include "game_types.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/light.h"

namespace {

// Fixture with one red light, one blue light and a siren on child objects, wired into PoliceLights
// by hand. No frame is run here, so each test sees the pattern from its first step.
class Police : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    platform::World& w = engine.world();
    platform::GameObject& o = w.createObject("Police");
    police = &o.addComponent<PoliceLights>();
    red = &w.createObject("Red", &o).addComponent<platform::Light>();
    blue = &w.createObject("Blue", &o).addComponent<platform::Light>();
    siren = &w.createObject("Siren", &o).addComponent<platform::AudioSource>();
    // Silenced first, so a siren heard later was started by PoliceLights.
    siren->stop();
    siren->playOnAwake = false;
    police->RedLights = {red};
    police->BlueLights = {blue};
    police->policeAudioSource = siren;
    police->policeAudioClips = {"siren-wail", "siren-yelp"};
  }
  // 'r' red, 'b' blue, '.' dark, one letter a frame.
  char lit() const { return red->isOn() ? (blue->isOn() ? '!' : 'r') : (blue->isOn() ? 'b' : '.'); }

  platform::Engine engine;
  PoliceLights* police = nullptr;
  platform::Light* red = nullptr;
  platform::Light* blue = nullptr;
  platform::AudioSource* siren = nullptr;
};

// A cycle is 12 steps of 4 frames, 48 in all, so 96 frames cover two. Steps 1 and 3 are red, 5 and
// 7 blue, and the rest dark, which leaves five dark steps at the end. Both lights on together
// would read '!' and fail.
TEST_F(Police, FlashesTwiceRedTwiceBlueThenGoesDarkAtTwentyStepsASecond) {
  // Frames of 1/80 s: four frames a 0.05 s step.
  std::string seen;
  for (int i = 0; i < 96; ++i) {
    engine.frame(1.0f / 80);
    seen += lit();
  }
  const std::string cycle = "rrrr....rrrr....bbbb....bbbb....................";
  EXPECT_EQ(seen, cycle + cycle);
  // The run ends on the last step of the second cycle, before the number starts over.
  EXPECT_EQ(police->lightNum, 12);
}

TEST_F(Police, TheSirenPlaysAClipFromTheListAndStaysOnWhileTheLightsRun) {
  engine.frame();
  EXPECT_TRUE(siren->isPlaying());
  // Either clip is accepted, so the test does not depend on which one is chosen.
  EXPECT_TRUE(siren->clip == "siren-wail" || siren->clip == "siren-yelp");
  siren->stop();
  engine.frame();
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_FALSE(siren->mute);
}

TEST_F(Police, SwitchedOffGoesDarkAndMutesTheSirenUntilSwitchedOn) {
  engine.runFrames(2);
  // The flag is acted on in the next frame, so a frame is run before looking.
  police->activeLight = false;
  engine.frame();
  EXPECT_FALSE(red->isOn());
  EXPECT_FALSE(blue->isOn());
  EXPECT_TRUE(siren->mute);
  police->activeLight = true;
  engine.frame();
  EXPECT_FALSE(siren->mute);
}

TEST_F(Police, WithNoClipsThereIsNoSirenButTheLightsStillFlash) {
  police->policeAudioClips.clear();
  engine.frame();
  // A source that is playing with no clip counts as silent too.
  EXPECT_FALSE(siren->isPlaying() && !siren->clip.empty());
  EXPECT_TRUE(red->isOn());
  police->activeLight = false;
  engine.frame();  // no clip to choose: muted all the same
  EXPECT_TRUE(siren->mute);
}

}  // namespace
