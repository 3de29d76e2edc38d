// The race intro: the level-instruction panel, the intro camera's timed schedule
// and hand-over, the start-light sequence's real-time stages, and the camera target on the bike.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bike/BikeControl.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "game/intro_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"
#include "race/CameraTargetMovement.h"
#include "shared/SceneNames.h"
#include "standings/PositionManager.h"

using namespace platform;

namespace {

// Headless frames small enough that the chain of thirteen timed calls, each up to a frame late,
// stays well inside the 0.05 s margin the schedule is checked with.
constexpr float kFineFrame = 1.0f / 600.0f;
// At time scale 1.7 a frame of 1/600 s is about 0.0028 s of game time, so thirteen late calls add
// up to at most about 0.037 s, which is under this margin.
constexpr double kMargin = 0.05;

float alpha(const IntroCameraAnimation& intro) {
  return intro._localSprite->color.a;
}

}  // namespace

// ---- content ----------------------------------------------------------------------------------

TEST_F(IntroRace, PrefabLoadsIntoTheGameplaySceneWithEveryReferenceResolved) {
  load(1);
  EXPECT_EQ(intro->_raceCamera.get(), object("/Main Camera")->getComponent<Camera>());
  EXPECT_EQ(intro->Canvas.get(), object("/Canvas"));
  EXPECT_EQ(intro->_localCam.get(), object("/Intro/IntroRig/IntroCam")->getComponent<Camera>());
  EXPECT_EQ(intro->_localSprite.get(),
            object("/Intro/IntroRig/IntroCam/Overlay")->getComponent<SpriteRenderer>());
  ASSERT_EQ(intro->_targetObjects.size(), 4u);
  for (const auto& o : intro->_targetObjects) {
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->activeSelf()) << o->path() << " waits for its view";
  }
  // No view has been cut to yet; the first cut, 0.05 s of game time after OK, makes this 0.
  EXPECT_EQ(intro->_initialIndex, -1);
  EXPECT_FALSE(intro->_enable);
  EXPECT_FALSE(shown("/Intro/IntroRig/IntroCam")) << "the intro waits for OK";

  auto* panel = object("/Intro/InstructionCanvas/Instruction")->getComponent<Instruction>();
  ASSERT_NE(panel, nullptr);
  // One text for each of the levels 1 to 10, stored at index level - 1.
  EXPECT_EQ(panel->instruction.size(), 10u);
  EXPECT_EQ(panel->CamanimObject.get(), object("/Intro/IntroRig/IntroCam"));
  EXPECT_TRUE(panel->instructiontext);

  auto* lights = object("/Intro/StartCanvas/StartLights")->getComponent<GOAnimation>();
  ASSERT_NE(lights, nullptr);
  for (const auto* ref : {&lights->path3, &lights->blink4, &lights->blink5, &lights->startLight,
                          &lights->blinkcanvas, &lights->Canvas})
    EXPECT_TRUE(*ref);
  EXPECT_TRUE(lights->_raceCamera);
  EXPECT_EQ(intro->_targetObjects[2].get(), lights->blinkcanvas.get())
      << "the third view's object is the start-light canvas, which starts the sequence";
}

// ---- level-instruction panel ------------------------------------------------------------------

struct InstructionCase {
  int level;
  // Fragments that must occur somewhere in the shown text, so the wording around them may change
  // without breaking the test.
  std::vector<const char*> says;
};

TEST_F(IntroRace, InstructionShowsEachLevelsRuleWhenItStarts) {
  const InstructionCase cases[] = {
      {1, {"top 3"}},
      {2, {"top 3", "at least 3", "checkpoints"}},
      {3, {"top 3"}},
      {4, {"21 seconds", "last rider is eliminated", "top 3"}},
      {5, {"cash", "reward", "top 3"}},
      {6, {"top 3"}},
      {7, {"Only first place"}},
      {8, {"top 3", "all 5 checkpoints"}},
      {9, {"tank", "fuel", "top 3"}},
      {10, {"cash", "reward", "top 3"}},
  };
  for (const auto& c : cases) {
    // Each case loads the scene again, because the panel fills in its text only when it starts.
    load(c.level);
    const std::string text =
        object("/Intro/InstructionCanvas/Instruction/Text")->getComponent<Text>()->text;
    for (const char* part : c.says)
      EXPECT_NE(text.find(part), std::string::npos) << "level " << c.level << ": " << text;
    auto* panel = object("/Intro/InstructionCanvas/Instruction")->getComponent<Instruction>();
    // Level 4, for example, must show entry 3. This catches a shifted index even between levels
    // whose texts share the same fragments.
    EXPECT_EQ(text, panel->instruction[static_cast<size_t>(c.level - 1)]);
  }
}

TEST_F(IntroRace, OkShowsTheIntroCameraAndTheGameplayPanelAndHidesThePanel) {
  load(3);
  object("/Canvas/gameplay")->setActive(false);  // so that Ok's showing it can be seen
  EXPECT_TRUE(shown("/Intro/InstructionCanvas/Instruction"));
  EXPECT_FALSE(activeSelf("/Intro/IntroRig/IntroCam"));

  tapOk();
  EXPECT_TRUE(activeSelf("/Intro/IntroRig/IntroCam"));
  EXPECT_TRUE(activeSelf("/Canvas/gameplay"));
  EXPECT_FALSE(activeSelf("/Intro/InstructionCanvas")) << "the panel's parent is hidden";
  EXPECT_FALSE(activeSelf("/Intro/InstructionCanvas/Instruction")) << "and the panel itself";

  // Showing the camera object is what starts the intro.
  runUntilGame(gameNow(), 0.1, kFineFrame);
  EXPECT_EQ(intro->_initialIndex, 0);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.7f);
}

// ---- intro camera -----------------------------------------------------------------------------

TEST_F(IntroRace, IntroCutsThroughFourViewsOnItsTimedScheduleAndHandsOverToTheRace) {
  // The test runs the whole intro once and samples it just before and just after its timed steps.
  // Things that the hand-over switches on are first switched off by hand, as otherwise the checks
  // would pass without it.
  load(1);
  // What the scene keeps off until the hand-over, so that switching it on can be seen.
  object("/Canvas")->setActive(false);
  auto* raceCam = object("/Main Camera")->getComponent<Camera>();
  raceCam->setEnabled(false);
  // 1 s after set-up the race controller puts the rig on the camobject pose.
  runUntilGame(0, 1.05, 1.0f / 60.0f);
  GameObject* rig = object("/Intro/IntroRig");
  GameObject* camStart = engine.world().findWithTag(tags::camobject);
  EXPECT_LT(distance(rig->transform().position(), camStart->transform().position()), 1e-3f);

  // The order matters: views[n] is compared with the rig while _initialIndex is n, so a lookup in
  // another order would fail the schedule checks below.
  std::vector<GameObject*> views = engine.world().findAllWithTag(tags::CamPos);
  ASSERT_EQ(views.size(), 4u) << "level 1's track holds the only active views";
  for (size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(views[i]->name(), "View" + std::to_string(i)) << "in scene order";
    EXPECT_TRUE(views[i]->transform().isChildOf(object("/Race/Levels/Level1")->transform()));
  }
  // The player's bike and the first four listed AI bikes, the ones whose standings the hand-over
  // has to switch on.
  std::vector<GameObject*> racers{gm->PlayerBike.get()};
  for (int i = 0; i < 4; ++i) racers.push_back(gm->Aibikes[static_cast<size_t>(i)].get());
  auto racersOn = [&](bool on) {
    for (GameObject* r : racers) {
      EXPECT_EQ(r->getComponent<PositionManager>()->enabled(), on) << r->path();
      // The driver is looked up by name and may be absent, so its state is checked only on racers
      // that have one.
      if (Component* driver = r->getComponentNamed("BikeAIController")) {
        EXPECT_EQ(driver->enabled(), on) << r->path();
      }
    }
  };

  tapOk();
  // Taken after OK but before another frame runs, so the times in the rows count from the tap
  // itself.
  const double t0 = gameNow();

  struct Row {
    double t;  // game seconds after OK
    int index;
    int objectsShown;  // _targetObjects 0 .. n-1 shown
    // True while the overlay clears towards _fadeOutColor, false while it darkens towards
    // _fadeInColor.
    bool spriteStatus;
    float timeScale;
  };
  // Views follow each other every 4.7 s: the object comes 1.2 s after the cut, the fade back 2.3 s
  // later and the next cut 1.2 s after that, so view 1 starts at 0.05 + 4.7 = 4.75. After the last
  // view the hand-over takes the place of a fifth cut's lead-in, at 14.15 + 1.2 + 2.3 = 17.65, and
  // normal time returns 1.5 s later. The first row uses half a margin because a whole one would
  // put it at 0, before a frame has run.
  const Row schedule[] = {
      {0.05 - kMargin / 2, -1, 0, false, 1.0f},
      {0.05 + kMargin, 0, 0, true, 1.7f},  // view 0
      {1.25 - kMargin, 0, 0, true, 1.7f},
      {1.25 + kMargin, 0, 1, true, 1.7f},  // its object
      {3.55 - kMargin, 0, 1, true, 1.7f},
      {3.55 + kMargin, 0, 1, false, 1.7f},  // fade back
      {4.75 - kMargin, 0, 1, false, 1.7f},
      {4.75 + kMargin, 1, 1, true, 1.7f},  // view 1
      {5.95 + kMargin, 1, 2, true, 1.7f},
      {8.25 + kMargin, 1, 2, false, 1.7f},
      {9.45 - kMargin, 1, 2, false, 1.7f},
      {9.45 + kMargin, 2, 2, true, 1.7f},  // view 2
      {10.65 + kMargin, 2, 3, true, 1.7f},
      {12.95 + kMargin, 2, 3, false, 1.7f},
      {14.15 - kMargin, 2, 3, false, 1.7f},
      {14.15 + kMargin, 3, 3, true, 1.7f},  // view 3
      {15.35 - kMargin, 3, 3, true, 1.7f},
      {15.35 + kMargin, 3, 4, true, 1.7f},
      {17.65 - kMargin, 3, 4, true, 1.7f},
      {17.65 + kMargin, 3, 4, false, 1.7f},  // hand-over
      {19.15 - kMargin, 3, 4, false, 1.7f},
      {19.15 + kMargin, 3, 4, false, 1.0f},  // normal time
  };
  // Rows must stay in time order, since runUntilGame returns at once for a time already past.
  // Measuring each row from t0 keeps one row's overshoot from adding to the next.
  for (const Row& row : schedule) {
    SCOPED_TRACE(testing::Message() << "at " << row.t << " s");
    runUntilGame(t0, row.t, kFineFrame);
    EXPECT_EQ(intro->_initialIndex, row.index);
    // Objects stay on once their view has shown them, so the number shown only grows from 0 to 4.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(intro->_targetObjects[static_cast<size_t>(i)]->activeSelf(), i < row.objectsShown)
          << "object " << i;
    EXPECT_EQ(intro->_spriteStatus, row.spriteStatus);
    EXPECT_FLOAT_EQ(engine.time().timeScale(), row.timeScale);
    // Before the first cut the index is -1, which must not be used to index views.
    if (row.index >= 0) {
      // The rig stands on the view (it only drifts back along the view's forward direction).
      GameObject* view = views[static_cast<size_t>(row.index)];
      EXPECT_LT(angleBetween(rig->transform().rotation(), view->transform().rotation()), 0.01f);
      EXPECT_EQ(intro->_camPos[static_cast<size_t>(row.index)].get(), view);
    }
    // Falls between the samples at 17.60 and 17.70, so the canvas, race camera, map, overlay and
    // racers must all switch within that one step.
    const bool handedOver = row.t > 17.65;
    EXPECT_EQ(shown("/Canvas"), handedOver);
    EXPECT_EQ(raceCam->enabled(), handedOver);
    EXPECT_EQ(activeSelf("/Canvas/gameplay/Maps/Map1"), handedOver);
    EXPECT_EQ(intro->_localSprite->enabled(), !handedOver);
    racersOn(handedOver);
    // Path3 can be expected up to the last row because the lights run in real time: from 10.65 to
    // 19.15 is 8.5 s of game time, or 5 s of real time at 1.7, and 0.05 s more at normal speed
    // gives 5.05, short of the 5.3 s at which Path3 goes off.
    if (row.t > 10.65) {
      EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Path3"))
          << "the third view's object starts the start-light sequence";
    }
  }
  EXPECT_TRUE(object("/Main Camera")->getComponent<AudioListener>()->enabled());

  // The intro camera's object goes 0.7 s after normal time is back.
  Handle<GameObject> cam = intro->_localCam->gameObject().handle();
  runUntilGame(t0, 19.85 - kMargin, kFineFrame);
  // The handle turns false when its object is destroyed. The intro pointer has no such check and
  // belongs to the same object, so it must not be used after the next run.
  EXPECT_TRUE(cam);
  runUntilGame(t0, 19.85 + kMargin, kFineFrame);
  EXPECT_FALSE(cam) << "destroyed with its captions";
  EXPECT_TRUE(engine.world().findPath("/Intro/IntroRig")) << "the rig stays";
}

TEST_F(IntroRace, RigDriftsBackAlongItsViewAndTheOverlayFadesOutThenIn) {
  load(1);
  tapOk();
  const double t0 = gameNow();
  std::vector<GameObject*> views = engine.world().findAllWithTag(tags::CamPos);
  ASSERT_EQ(views.size(), 4u);
  GameObject* rig = object("/Intro/IntroRig");

  // One second of game time after the cut to view 1 the rig is 1.5 m (the content's
  // _motionSpeed) behind the view, straight back along the view's forward direction.
  runUntilGame(t0, 4.75 + 1.0, kFineFrame);
  Transform& view = views[1]->transform();
  Vec3 moved = rig->transform().position() - view.position();
  // At 1.5 m per second, a cut that comes up to 0.05 s late shortens the drift by up to 0.075 m,
  // hence the tolerance.
  EXPECT_NEAR(moved.magnitude(), 1.5f * 1.0f, 1.5f * kMargin);
  // The distance alone would also accept a sideways drift, so the direction is checked separately.
  EXPECT_LT(angleBetween(moved, -view.forward()), 0.5f);

  // After the cut the overlay clears towards _fadeOutColor, after setSprite it darkens towards
  // _fadeInColor before the next cut.
  EXPECT_LT(alpha(*intro), 0.25f);
  // Both samples are taken one margin before the overlay changes direction, when each fade has had
  // nearly its full time: 8.20 is just before setSprite, 9.40 just before the cut to view 2.
  runUntilGame(t0, 8.25 - kMargin, kFineFrame);
  EXPECT_LT(alpha(*intro), 0.01f);
  runUntilGame(t0, 9.45 - kMargin, kFineFrame);
  EXPECT_GT(alpha(*intro), 0.95f);
  runUntilGame(t0, 9.45 + 1.0, kFineFrame);
  EXPECT_LT(alpha(*intro), 0.25f) << "view 2 clears again";
}

TEST_F(IntroRace, OverlayMovesByFrameTimeTimesRateAndALongFrameCannotOvershoot) {
  load(1);
  tapOk();
  // Half a second lies between the first cut at 0.05 and the fade back at 3.55, so no timed call
  // flips _spriteStatus during the few frames below.
  runUntilGame(gameNow(), 0.5, kFineFrame);
  ASSERT_TRUE(intro->_spriteStatus);
  // A reference to the live colour: writing it sets the starting point for the next frame, and
  // reading it after that frame gives the result.
  auto& color = intro->_localSprite->color;
  color = {0.2f, 0.4f, 0.6f, 0.8f};
  engine.frame(0.01f);
  const float k = 0.01f * 1.7f * intro->_spriteFadeOutTime;  // game frame time x rate
  // The colour covers the fraction k of the way to its target, here 0 for both channels, so red
  // goes from 0.2 to 0.2 x (1 - k).
  EXPECT_NEAR(color.r, 0.2f + (0 - 0.2f) * k, 1e-5f);
  EXPECT_NEAR(color.a, 0.8f + (0 - 0.8f) * k, 1e-5f);

  // Frame time x rate above 1 lands on the target instead of running past it.
  intro->_spriteFadeOutTime = 1000;
  // 0.05 x 1.7 x 1000 is 85, which has to be held to 1 for a single frame to end exactly on the
  // target colour.
  color = {1, 1, 1, 1};
  engine.frame(0.05f);
  EXPECT_EQ(color, intro->_fadeOutColor);
  // Flipped by hand so that the darkening direction gets the same check without waiting for
  // setSprite.
  intro->_spriteStatus = false;
  intro->_spriteFadeInTime = 1000;
  engine.frame(0.05f);
  EXPECT_EQ(color, intro->_fadeInColor);
}

TEST_F(IntroRace, CallsTimedAtSetUpComeSoonerInRealTimeDuringTheIntro) {
  load(1);
  // load has already run one frame, so its length is taken off to get back to the moment of
  // set-up.
  const double real0 = realNow() - engine.time().unscaledDeltaTime();  // the set-up moment
  tapOk();
  // Lvlonefboard is due 45 s of game time after set-up; 19.1 of them (from CustomAwake at 0.05
  // to enableGo at 19.15 after OK) pass at 1.7 times real time.
  GameObject* board = object("/Race/Levels/Level1/FinishBoard");
  while (!board->activeSelf() && realNow() - real0 < 60) engine.frame(1.0f / 120.0f);
  // The loop above gives up after 60 s of real time, so a board that stays hidden fails here
  // instead of hanging the test.
  ASSERT_TRUE(board->activeSelf());
  // 25.9 s pass at normal speed and 19.1 / 1.7, about 11.24 s, during the intro, which makes about
  // 37.14 s instead of 45.
  const double expected = 45.0 - 19.1 + 19.1 / 1.7;
  EXPECT_NEAR(realNow() - real0, expected, 0.1);
  // The game clock must still have reached the full 45 s; the tiny allowance covers rounding.
  EXPECT_GT(gameNow(), 45.0 - 1e-6);
}

// ---- start-light sequence ---------------------------------------------------------------------

TEST_F(IntroRace, StartLightStagesWaitRealSecondsWhateverTheTimeScale) {
  // Scale 0 is the strictest case: stages that waited in game time would not come at all.
  for (float scale : {1.7f, 1.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(testing::Message() << "time scale " << scale);
    load(1);
    auto* raceCam = object("/Main Camera")->getComponent<Camera>();
    raceCam->setEnabled(false);
    engine.time().setTimeScale(scale);
    // The canvas is switched on directly and OK is not tapped, so the intro camera stays off and
    // its schedule cannot change the time scale under test.
    object("/Intro/StartCanvas")->setActive(true);
    // The engine, and with it both clocks, carries on across the four loads, so each pass needs
    // its own starting points.
    const double real0 = realNow(), game0 = gameNow();
    const float dt = 1.0f / 120.0f;
    engine.frame(dt);  // the sequence's first frame starts Manager
    EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Path3"));
    EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/Blink4"));

    runUntilReal(real0, 5.0 - 0.05, dt);
    EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/Blink4"));
    runUntilReal(real0, 5.0 + 0.05, dt);
    EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Blink4"));
    EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Path3"));
    // Guards against a scale that had no effect: at 1.7 about 8.6 s of game time must have passed,
    // at 0 none.
    EXPECT_NEAR(gameNow() - game0, (5.0 + 0.05) * scale, 0.05) << "game time ran at its scale";
    EXPECT_FALSE(raceCam->enabled());

    // Blink4 stays on for 0.3 s, from 5.0 to 5.3; then the start light replaces it and the race
    // camera comes on.
    runUntilReal(real0, 5.3 + 0.05, dt);
    EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/Blink4"));
    EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/Path3"));
    EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/StartLight"));
    EXPECT_TRUE(raceCam->enabled());
    // The start light alone does not mark the race as under way; that follows 10 s after the
    // hand-over tested below.
    EXPECT_FALSE(SpeedAjustment::isaibikesaccelrated);
  }
}

TEST_F(IntroRace, StartLightFunctionHandsOverInGameTimeAndMarksTheRaceUnderWayTenSecondsLater) {
  load(1);
  object("/Canvas")->setActive(false);
  object("/Intro/StartCanvas")->setActive(true);
  // Lets the sequence start before its function is called directly, which skips the 5.3 s wait for
  // the start light.
  engine.runFrames(2);
  auto* lights = object("/Intro/StartCanvas/StartLights")->getComponent<GOAnimation>();
  std::vector<GameObject*> racers{gm->PlayerBike.get(), gm->Aibikes[0].get()};

  // Stopped before the call, so that depthSettings is queued but cannot come due.
  engine.time().setTimeScale(0);
  lights->StartLightFunction();
  EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/StartLight"));
  EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Blink5"));
  EXPECT_TRUE(lights->isInvoking("depthSettings"));
  runUntilReal(realNow(), 2.0, 1.0f / 60.0f);
  EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Blink5")) << "game time stands still at 0";
  EXPECT_FALSE(shown("/Canvas"));

  // At half speed the 0.3 s of game time take 0.6 s of real time.
  engine.time().setTimeScale(0.5f);
  // Game time has stood still since StartLightFunction was called, so game0 is also the moment of
  // that call and serves as the origin for the 0.3 + 10 s checks further down.
  const double real0 = realNow(), game0 = gameNow();
  // 0.55 s of real time at half speed is 0.275 s of game time, just short of 0.3; the next run
  // goes to 0.325, just past it.
  runUntilReal(real0, 0.55, 1.0f / 120.0f);
  EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Blink5"));
  for (GameObject* r : racers) EXPECT_FALSE(r->getComponent<PositionManager>()->enabled());
  runUntilReal(real0, 0.65, 1.0f / 120.0f);
  EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/Blink5"));
  EXPECT_TRUE(shown("/Canvas"));
  EXPECT_TRUE(activeSelf("/Canvas/gameplay/Maps/Map1"));
  for (GameObject* r : racers) EXPECT_TRUE(r->getComponent<PositionManager>()->enabled());
  EXPECT_TRUE(object("/Main Camera")->getComponent<AudioListener>()->enabled());

  // Normal speed only shortens the wait; the ten seconds are still counted in game time.
  engine.time().setTimeScale(1);
  runUntilGame(game0, 0.3 + 10 - 0.05, 1.0f / 60.0f);
  EXPECT_FALSE(SpeedAjustment::isaibikesaccelrated);
  EXPECT_TRUE(engine.world().findPath("/Intro/StartCanvas"));
  runUntilGame(game0, 0.3 + 10 + 0.05, 1.0f / 60.0f);
  EXPECT_TRUE(SpeedAjustment::isaibikesaccelrated);
  EXPECT_EQ(engine.world().findPath("/Intro/StartCanvas"), nullptr) << "blinkcanvas destroyed";
  // The child goes with its canvas, so lights points to a destroyed component from here on.
  EXPECT_EQ(engine.world().findPath("/Intro/StartCanvas/StartLights"), nullptr);
}

TEST_F(IntroRace, TheGreenLightGoesOnByItselfAfterARealSecond) {
  load(1);
  engine.time().setTimeScale(1.7f);
  object("/Intro/StartCanvas")->setActive(true);
  // Just past 5.3 s, when the start light comes on.
  runUntilReal(realNow(), 5.4, 1.0f / 60.0f);
  ASSERT_TRUE(shown("/Intro/StartCanvas/StartLights/StartLight"));
  // A second of game time would last only about 0.59 s at scale 1.7, so a light still on here
  // shows that the wait is in real time.
  runUntilReal(realNow(), 0.9, 1.0f / 60.0f);
  EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/StartLight"));
  runUntilReal(realNow(), 0.15, 1.0f / 60.0f);
  EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/StartLight"));
  EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Blink5"));
}

TEST_F(IntroRace, StartLightButtonCallsStartLightFunction) {
  load(1);
  object("/Intro/StartCanvas")->setActive(true);
  runUntilReal(realNow(), 5.4, 1.0f / 60.0f);
  ASSERT_TRUE(shown("/Intro/StartCanvas/StartLights/StartLight"));
  // The light has been on for only about 0.1 s, too short for its own one-second wait to end, and
  // no frame runs after the tap, so the change checked next comes from the button alone.
  object("/Intro/StartCanvas/StartLights/StartLight")->getComponent<Button>()->tap();
  EXPECT_TRUE(shown("/Intro/StartCanvas/StartLights/Blink5"));
  EXPECT_FALSE(shown("/Intro/StartCanvas/StartLights/StartLight"));
}

// ---- camera target ----------------------------------------------------------------------------

class IntroCameraTarget : public ::testing::Test {
 protected:
  // Uses a small scene of its own with one bike, the camera target and three reference objects, so
  // that the target's movement can be checked without the race or the intro.
  void SetUp() override {
    content::registerAll();
    auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
    engine.scenes().setBuildList({{"Gameplay", [loader](World& w) {
                                     loader->load(w, KESTROVA_TEST_DATA "/intro_target_scene.json");
                                   }}});
    GameManager::istilt = false;
    engine.scenes().loadNow(0);
    World& w = engine.world();
    GameObject* bikeObject = w.findPath("/Bike");
    bike = bikeObject->getComponent<BikeControl>();
    target = w.findPath("/Bike/CamTarget")->getComponent<CameraTargetMovement>();
    raceRef = w.findPath("/Bike/RaceRef");
    idleRef = w.findPath("/Bike/IdleRef");
    brakeRef = w.findPath("/Bike/BrakeRef");
    // The target finds the bike's controller in this frame, so it must run before a test relies on
    // bikeScript.
    engine.frame();
    // Held still with its inputs set by hand.
    bike->setEnabled(false);
    bikeObject->getComponent<Rigidbody>()->setIsKinematic(true);
    // At this speed the offset stays frozen, so tests that want it to move raise the speed above 5
    // themselves.
    bike->speed = 0;
  }
  void TearDown() override { GameManager::istilt = false; }

  Engine engine;
  BikeControl* bike = nullptr;
  CameraTargetMovement* target = nullptr;
  GameObject *raceRef = nullptr, *idleRef = nullptr, *brakeRef = nullptr;
};

TEST_F(IntroCameraTarget, FindsThePlayersControllerOnItsFirstFrame) {
  EXPECT_EQ(target->bikeScript.get(), bike);
  // The share of the remaining way covered in one frame; the placement test below uses the same
  // 0.15.
  EXPECT_FLOAT_EQ(target->lerpSpeed, 0.15f);
}

TEST_F(IntroCameraTarget, OffsetFreezesAtSpeedFiveOrLess) {
  // With full steering both modes would pull x towards -1, so an update that slips through changes
  // this value visibly.
  target->diff = {0.3f, 0, 0};
  bike->steer = 1;
  bike->steerAmount = 1;
  for (bool tilt : {false, true}) {
    GameManager::istilt = tilt;
    for (float speed : {0.0f, 4.9f, 5.0f}) {
      bike->speed = speed;
      engine.runFrames(3);
      EXPECT_EQ(target->diff, Vec3(0.3f, 0, 0)) << "speed " << speed << (tilt ? " tilt" : "");
    }
  }
  // Tilt mode is still on from the last pass of the loop, so one frame just above the limit is
  // enough to replace the offset.
  bike->speed = 5.01f;
  engine.frame();
  EXPECT_NE(target->diff, Vec3(0.3f, 0, 0));
}

TEST_F(IntroCameraTarget, TiltModeFollowsTheSteeringAmountAtOnce) {
  GameManager::istilt = true;
  bike->speed = 40;
  bike->steer = 1;  // the button value is not used in tilt mode
  for (float amount : {0.6f, -0.25f, 0.0f}) {
    bike->steerAmount = amount;
    engine.frame();
    // The offset points against the steering: an amount of 0.6 gives x = -0.6. The exact
    // comparison leaves no room for easing.
    EXPECT_EQ(target->diff, Vec3(-amount, 0, 0));
  }
}

TEST_F(IntroCameraTarget, ButtonModeEasesTowardsTheSteeringByEightTimesFrameTime) {
  bike->speed = 40;
  bike->steer = 1;
  bike->steerAmount = 0.2f;  // the tilt value is not used in button mode
  target->diff = {};
  float expected = 0;
  for (int i = 0; i < 5; ++i) {
    engine.frame(1.0f / 60.0f);
    // Each frame closes 8/60 of the gap that is left, so x goes from 0 to about -0.133, then to
    // about -0.249.
    expected += (-1.0f - expected) * 8.0f / 60.0f;
    EXPECT_NEAR(target->diff.x, expected, 1e-5f) << "frame " << i;
    EXPECT_EQ(target->diff.y, 0);
    EXPECT_EQ(target->diff.z, 0);
  }
  // A frame longer than 1/8 s lands on the steering value instead of running past it.
  engine.frame(0.25f);
  // 0.25 s x 8 is 2, which must be held to 1; unclamped, the offset would swing past -1.
  EXPECT_FLOAT_EQ(target->diff.x, -1.0f);
}

TEST_F(IntroCameraTarget, MovesAFractionOfTheWayToTheRaceBrakeOrIdleReference) {
  Transform& t = target->transform();
  target->diff = {0.4f, 0, 0};  // speed 0: the offset stays
  // Racing: in local coordinates, towards the race reference plus the offset.
  Vec3 before = t.localPosition();
  engine.frame();
  // The target and raceRef are both children of the bike, so their local positions share one frame
  // of reference and can be compared directly.
  Vec3 goal = raceRef->transform().localPosition() + target->diff;
  EXPECT_LT(distance(t.localPosition(), before + (goal - before) * 0.15f), 1e-4f);

  // Braking (and not racing): in world coordinates, towards the brake reference.
  target->race = false;
  target->brake = true;
  before = t.position();
  engine.frame();
  // The offset is added along the world axes here, not turned with the bike as it is in the racing
  // case.
  goal = brakeRef->transform().position() + target->diff;
  EXPECT_LT(distance(t.position(), before + (goal - before) * 0.15f), 1e-4f);

  // Every other placement is idle: neither, or both.
  for (bool both : {false, true}) {
    // The target tells the cases apart by both flags together, so setting the two of them must not
    // count as racing or as braking.
    target->race = both;
    target->brake = both;
    before = t.position();
    engine.frame();
    goal = idleRef->transform().position() + target->diff;
    EXPECT_LT(distance(t.position(), before + (goal - before) * 0.15f), 1e-4f);
  }
  // Each frame leaves 85% of the distance, so after 200 frames next to nothing remains; this shows
  // that the steps settle on the goal, which stands still because the offset is frozen at speed 0.
  for (int i = 0; i < 200; ++i) engine.frame();
  EXPECT_LT(distance(t.position(), idleRef->transform().position() + target->diff), 1e-3f);
}
