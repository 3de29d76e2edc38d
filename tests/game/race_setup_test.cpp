/*
 * Loads the race scene under chosen conditions and checks what set-up leaves behind: track,
 * surroundings, riders, the player's bike, sound, steering, view distance and tutorial hints. One
 * table drives the per-level test, while the others loop over stored values and reload the scene
 * for each. Store keys and the device's memory size must be written before load(), which loads the
 * scene and runs a frame. The sound and tilt flags are static and outlive a reload, so tests that
 * depend on them put them back first.
 */
#include <gtest/gtest.h>

#include "race_fixture.h"

#include "bike/BikeControl.h"
#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "platform/services/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"

using namespace platform;

namespace {

// The game's race scene loaded for one level, with store keys set beforehand.
class RaceSetUp : public RaceScene {};

struct LevelCase {
  int level;
  int environment;  // 1 or 2 shown
  const char* sky;
  const char* hud;  // the extra heads-up element shown, or ""
  bool secondBoard;
  int riders;
};

// An empty hud means that none of the four extra elements may show. Levels 3, 8, 9 and 10 use the
// second position board, and level 7 has a single rider.
const LevelCase kLevels[] = {
    {1, 2, "sky-clear-day", "", false, 4},
    {2, 2, "sky-overcast", "/Canvas/gameplay/Checkpoints", false, 4},
    {3, 1, "sky-golden-hour", "", true, 6},
    {4, 1, "sky-dusk", "/Canvas/gameplay/Elimination", false, 5},
    {5, 1, "sky-clear-day", "/Canvas/gameplay/ExtraCash", false, 4},
    {6, 2, "sky-overcast", "", false, 4},
    {7, 2, "sky-dusk", "", false, 1},
    {8, 2, "sky-dusk", "/Canvas/gameplay/Checkpoints", true, 4},
    {9, 1, "sky-clear-day", "/Canvas/gameplay/Fuel", true, 6},
    {10, 1, "sky-golden-hour", "/Canvas/gameplay/ExtraCash", true, 6},
};

// GoogleTest finds this overload through the type's namespace and prints "level 4" for a failing
// row instead of the struct's raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "level " << c.level;
}

class EachLevel : public RaceSetUp, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EachLevel, ShowsItsTrackEnvironmentSkyHeadsUpAndRiders) {
  const LevelCase c = GetParam();
  load(c.level);
  EXPECT_EQ(GameManager::lvlnumber, c.level);
  // All ten tracks are checked, so a second track left visible fails the test as surely as a
  // missing one.
  for (int l = 1; l <= 10; ++l)
    EXPECT_EQ(shown("/Race/Levels/Level" + std::to_string(l)), l == c.level) << "track " << l;
  EXPECT_EQ(shown("/Environment1"), c.environment == 1);
  EXPECT_EQ(shown("/Environment2"), c.environment == 2);
  auto sky = RenderSettings::of(engine).skybox();
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->name, c.sky);
  // Each path is compared with the row's own: level 5 must show ExtraCash and hide the other
  // three, and an empty string matches none of them.
  for (const char* hud : {"/Canvas/gameplay/Checkpoints", "/Canvas/gameplay/Elimination",
                          "/Canvas/gameplay/ExtraCash", "/Canvas/gameplay/Fuel"})
    EXPECT_EQ(shown(hud), std::string(hud) == c.hud) << hud;
  EXPECT_EQ(shown("/Canvas/gameplay/PositionBoard2"), c.secondBoard);
  EXPECT_EQ(shown("/Canvas/gameplay/PositionBoard"), !c.secondBoard);
  // Riders are shown from 1 upwards without gaps. With 5 riders, Rider1 to Rider5 are visible and
  // Rider6 and Rider7 are not.
  for (int i = 1; i <= 7; ++i)
    EXPECT_EQ(shown("/Riders/Rider" + std::to_string(i)), i <= c.riders) << "rider " << i;
  EXPECT_EQ(GameManager::TotalLaps, 1);
  EXPECT_EQ(text("/Canvas/gameplay/TotalLaps"), "/ 1");
  if (std::string(c.hud).ends_with("Checkpoints")) {
    EXPECT_EQ(text("/Canvas/gameplay/Checkpoints/Picked"), "0");
    EXPECT_EQ(text("/Canvas/gameplay/Checkpoints/Total"), "/ 5");
  }
  // The player's bike stands on the level's start pose, behind the riders.
  GameObject* start = engine.world().findPath("/Race/PlayerStarts/Start" + std::to_string(c.level));
  // The bike only has to be within one unit of the start, as load() has already run a frame. The
  // respawn point must be the very same start object.
  EXPECT_LT(distance(gm->PlayerBike->transform().position(), start->transform().position()), 1.0f);
  EXPECT_EQ(gm->RespawnPoint.get(), start);
}

INSTANTIATE_TEST_SUITE_P(Levels, EachLevel, ::testing::ValuesIn(kLevels));

TEST_F(RaceSetUp, EnvironmentTwoTakesThePoseOfLevelsFourSixAndEight) {
  // Level 8 has to come last, because the check after the loop looks at the scene this loop leaves
  // loaded.
  for (int level : {4, 6, 8}) {
    load(level);
    GameObject* pose = engine.world().findPath("/Env" + std::to_string(level));
    EXPECT_LT(distance(gm->environment2->transform().position(), pose->transform().position()),
              1e-3f);
    EXPECT_LT(angleBetween(gm->environment2->transform().rotation(), pose->transform().rotation()),
              0.01f);
  }
  EXPECT_TRUE(gm->environment2->activeSelf()) << "level 8 shows it";
  load(4);
  EXPECT_FALSE(shown("/Environment2")) << "level 4 moves it but keeps it hidden";
}

TEST_F(RaceSetUp, StoredBikeIndexPicksThePlayersBikeAndOutOfRangeFallsBackToTheStarter) {
  struct Case {
    int stored;
    const char* bike;
  };
  // Valid indices run from 0 to 5. Both 6 and -1 fall back to the first bike and log one message,
  // while a valid index logs none.
  for (Case c : {Case{0, "starter-1"}, Case{3, "Aprilia-2"}, Case{5, "suzuki-2"},
                 Case{6, "starter-1"}, Case{-1, "starter-1"}}) {
    engine.store().setInt(keys::LastSelectedObject, c.stored);
    // Created anew before each load, so the count covers the messages of that load alone.
    LogCapture log;
    load(1);
    EXPECT_EQ(gm->PlayerBike->name(), c.bike) << "stored " << c.stored;
    EXPECT_TRUE(gm->PlayerBike->activeSelf());
    EXPECT_EQ(log.count("out of range"), c.stored >= 0 && c.stored < 6 ? 0u : 1u);
  }
}

TEST_F(RaceSetUp, SoundKeyPausesOrResumesAndOtherValuesLeaveItAsItWas) {
  struct Case {
    int stored;
    bool paused, issound;
  };
  // Starting each time from sound on and Issound false.
  for (Case c : {Case{0, false, false}, Case{1, false, false}, Case{2, true, true},
                 Case{3, false, false}, Case{7, false, false}}) {
    AudioListener::setPaused(false);
    GameManager::Issound = false;
    engine.store().setInt(keys::Sound, c.stored);
    load(1);
    EXPECT_EQ(AudioListener::paused, c.paused) << "Sound " << c.stored;
    EXPECT_EQ(GameManager::Issound, c.issound) << "Sound " << c.stored;
  }
  // 0 or 1 keep a silenced game silent.
  AudioListener::setPaused(true);
  GameManager::Issound = true;
  // Starting silenced shows that a stored 1 does not switch the sound on; from a game with sound
  // on, that would look the same as leaving it alone.
  engine.store().setInt(keys::Sound, 1);
  load(1);
  EXPECT_TRUE(AudioListener::paused);
  EXPECT_TRUE(GameManager::Issound);
}

TEST_F(RaceSetUp, ControlKeyChoosesButtonsOrTiltAndOtherValuesChangeNothing) {
  struct Case {
    int stored;  // -1: never stored
    const char* label;
    float maxTurn;
    bool tilt, arrows;
  };
  for (Case c : {Case{-1, "BUTTONS", 1.5f, false, true}, Case{0, "BUTTONS", 1.5f, false, true},
                 Case{1, "TILT", 1.9f, true, false}, Case{2, "BUTTONS", 1.5f, false, true}}) {
    // Emptying the store makes the -1 row a true "never stored" case instead of one that inherits
    // the key of an earlier load.
    engine.store().eraseAll();
    if (c.stored >= 0) engine.store().setInt(keys::control, c.stored);
    // The flag is static and the row with 1 sets it, so without this reset the row with 2 would
    // start out tilted.
    GameManager::istilt = false;
    load(2);
    EXPECT_EQ(text("/Canvas/gameplay/ControlText"), c.label) << "control " << c.stored;
    EXPECT_FLOAT_EQ(gm->PlayerBike->getComponent<BikeControl>()->bikeSetting.maxTurn, c.maxTurn);
    EXPECT_EQ(GameManager::istilt, c.tilt);
    EXPECT_EQ(shown("/Canvas/gameplay/Tilt"), c.tilt);
    EXPECT_EQ(shown("/Canvas/gameplay/Arrows"), c.arrows);
  }
}

TEST_F(RaceSetUp, SwitchesStoreTheControlModeAndResetSteering) {
  load(1);
  auto* bike = gm->PlayerBike->getComponent<BikeControl>();
  gm->TiltControl();
  EXPECT_EQ(engine.store().getInt(keys::control), 1);
  EXPECT_EQ(text("/Canvas/gameplay/ControlText"), "TILT");
  // Steering values other than zero are needed to see that the switch clears them.
  bike->steer = bike->steerAmount = bike->steer2 = 0.5f;
  // Called while tilt is on, this switches to buttons: it stores 0 and brings maxTurn down to 1.5,
  // but only ButtonsControl below rewrites the label.
  gm->ControlChange();
  EXPECT_FALSE(GameManager::istilt);
  EXPECT_EQ(engine.store().getInt(keys::control), 0);
  EXPECT_EQ(text("/Canvas/gameplay/ControlText"), "TILT") << "ControlChange leaves the label";
  EXPECT_EQ(bike->steer + bike->steerAmount + bike->steer2, 0);
  EXPECT_FLOAT_EQ(bike->bikeSetting.maxTurn, 1.5f);
  gm->ButtonsControl();
  EXPECT_EQ(text("/Canvas/gameplay/ControlText"), "BUTTONS");
}

TEST_F(RaceSetUp, FarClipFollowsTheDevicesMemory) {
  // The limit is inclusive: 1024 MB still gets the short distance of 250, and one more megabyte
  // gives 500.
  for (auto [mb, far] : {std::pair{1024, 250.0f}, {1025, 500.0f}, {512, 250.0f}}) {
    Device::of(engine).setSystemMemorySize(mb);
    load(1);
    EXPECT_FLOAT_EQ(gm->mainCamera->getComponent<Camera>()->farClipPlane, far) << mb << " MB";
  }
}

TEST_F(RaceSetUp, TutorialHintsShowUntilDoneAndTimedCallsRun) {
  load(1);
  EXPECT_TRUE(shown("/Canvas/gameplay/Tutorial/Hint1"));
  EXPECT_FALSE(shown("/Canvas/gameplay/Flare"));
  // At 60 frames a second this is about 1.08 s, just past the camera's move at 1 s.
  engine.runFrames(65);
  ASSERT_TRUE(gm->camobject) << "set-up found the object tagged camobject";
  EXPECT_LT(
      distance(gm->animationcamera->transform().position(), gm->camobject->transform().position()),
      1e-3f)
      << "the intro camera takes the start pose after 1 s";
  EXPECT_FALSE(shown("/Race/Levels/Level1/FinishBoard"));
  // Another 2700 frames, or 45 s, on top of the 65 already run take the clock just past the finish
  // board's time.
  engine.runFrames(60 * 45);
  EXPECT_TRUE(shown("/Race/Levels/Level1/FinishBoard")) << "45 s after set-up";
  engine.store().setInt(keys::tutorial, 1);
  load(1);
  EXPECT_FALSE(shown("/Canvas/gameplay/Tutorial/Hint1"));
}

}  // namespace
