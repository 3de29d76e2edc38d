// Keys and gamepads in a loaded race: they ride the player's bike through the same on-screen
// controls a finger would, so the race sees the same presses.

#include <functional>
#include <memory>

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "content/controls_file.h"
#include "frontend/sdl_session.h"
#include "game/race_fixture.h"
#include "platform/input/control_map.h"
#include "platform/input/input.h"
#include "platform/input/sdl/sdl_input.h"
#include "platform/ui/button.h"
#include "shared/SettingsKeys.h"

using platform::ControlMap;
using platform::Input;
using sdl_test::keyEvent;
using sdl_test::VirtualPad;

namespace {

// Rides a loaded race with SDL key events and virtual gamepads, and checks the bike, the camera,
// the HUD and Input. Events go through the backend to the control map, which presses HUD buttons
// or tilts the device, and the bike and camera react to those. A test calls race first, then sends
// keys directly or moves a pad and calls pump, and lets frames run before it reads any result.
class WindowRace : public RaceScene {
 protected:
  void SetUp() override {
    std::string why = sdl_test::start();
    if (!why.empty()) GTEST_SKIP() << why;
    // Set before the scene is built, so TearDown undoes the scene only if its SetUp was reached.
    started_ = true;
    RaceScene::SetUp();
    input = std::make_unique<platform::SdlInput>();
  }
  void TearDown() override {
    if (!started_) return;
    // The backend goes first, then the scene, and SDL last, the reverse of SetUp.
    input.reset();
    RaceScene::TearDown();
    sdl_test::stop();
  }
  // The bindings come from the controls file in the content directory, so a change to that file
  // can break the cases in these tests. The map is configured after the level is loaded.
  void race(int level = 1) {
    load(level);
    ControlMap::of(engine).configure(engine, content::loadControls(KESTROVA_SOURCE_DIR "/content"));
    engine.runFrames(2);
  }
  // Goes past SDL's queue: the backend has handled the event when this returns, so no pump is
  // needed for keys.
  void send(const SDL_Event& e) { input->handle(engine, e); }
  void key(SDL_Scancode code, bool down) { send(keyEvent(code, down)); }
  // What SDL has queued (gamepads plugged in or moved), through the input backend.
  void pump() {
    // Collects pending device changes into SDL's queue, which the loop then empties. Several
    // changes to a pad can therefore share one pump.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input->handle(engine, e);
  }
  // Enough frames for a physics step to read the controls.
  void settle() { engine.runFrames(3); }
  BikeControl& bike() { return *gm->PlayerBike->getComponent<BikeControl>(); }
  BikeCamera& camera() {
    return *engine.world().findPath("/Main Camera")->getComponent<BikeCamera>();
  }
  // Like bike and camera, this dereferences what it looks up, so the path has to exist in the
  // loaded race.
  platform::Button& button(const std::string& path) {
    return *engine.world().findPath(path)->getComponent<platform::Button>();
  }

  // Whether a held control reached the player's bike. Boost is the HUD button's: the race's boost
  // pickups own the bike's boost flag between pickups.
  bool holds(const std::string& control) {
    const BikeControl& b = bike();
    // Accelerate and brake share accel with opposite signs, so each also checks a field of its
    // own, accelFwd or accelBack.
    if (control == "accelerate") return b.accel == 1 && b.accelFwd == 1;
    if (control == "brake") return b.accel == -1 && b.accelBack == -1;
    if (control == "left") return b.steerAmount == -1;
    if (control == "right") return b.steerAmount == 1;
    if (control == "handbrake") return b.brake;
    if (control == "boost") return button("/Canvas/gameplay/Boost").pressed();
    // A misspelt name must fail the test outright, because a plain false would satisfy an
    // EXPECT_FALSE.
    ADD_FAILURE() << "no control " << control;
    return false;
  }
  // Looks at every field that holds reads, so it also catches a control other than the one just
  // released.
  bool atRest() {
    const BikeControl& b = bike();
    return b.accel == 0 && b.accelFwd == 0 && b.accelBack == 0 && b.steerAmount == 0 && !b.brake &&
           !button("/Canvas/gameplay/Boost").pressed();
  }
  // Two fixed views for the camera to switch between (the bikes of the race carry none).
  void giveTheCameraViews() {
    // With these two views in place, Switch goes from 0 to 1 and then to 2 as the view is
    // switched.
    camera().cameraSwitchView = {engine.world().createObject("View1").handle(),
                                 engine.world().createObject("View2").handle()};
  }

  std::unique_ptr<platform::SdlInput> input;
  bool started_ = false;
};

// Ten keys cover six controls, with an arrow and a letter for each direction. Each key is released
// and the bike seen at rest before the next is pressed, so one case cannot pass on what another
// left behind.
TEST_F(WindowRace, HeldKeysRideTheBikeThroughTheHudAndNotThroughTheInputAxes) {
  race();
  ASSERT_EQ(bike().controlMode, ControlMode::touch);
  ASSERT_TRUE(atRest());
  struct Case {
    SDL_Scancode key;
    const char* control;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, "accelerate"},   {SDL_SCANCODE_W, "accelerate"},
      {SDL_SCANCODE_DOWN, "brake"},      {SDL_SCANCODE_S, "brake"},
      {SDL_SCANCODE_LEFT, "left"},       {SDL_SCANCODE_A, "left"},
      {SDL_SCANCODE_RIGHT, "right"},     {SDL_SCANCODE_D, "right"},
      {SDL_SCANCODE_SPACE, "handbrake"}, {SDL_SCANCODE_LSHIFT, "boost"},
  };
  Input& in = Input::of(engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    key(c.key, true);
    settle();
    EXPECT_TRUE(holds(c.control));
    // Had the key also reached Input, a bike in the keyboard mode would be driven twice.
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 0);
    EXPECT_EQ(in.getAxisRaw("Vertical"), 0);
    EXPECT_FALSE(in.getButton("Jump"));
    // Tells most in the boost case, the one that presses Shift: a key taken by a control is not
    // passed on to Input.
    EXPECT_FALSE(in.getKey(platform::Key::LeftShift));
    key(c.key, false);
    settle();
    EXPECT_TRUE(atRest()) << c.control << " let go";
  }
}

TEST_F(WindowRace, TheCameraKeySwitchesTheViewOncePerPress) {
  race();
  giveTheCameraViews();
  ASSERT_EQ(camera().Switch, 0);
  key(SDL_SCANCODE_C, true);
  // C stays down for three frames here, so a switch on every held frame would give 3 instead of 1.
  settle();
  EXPECT_EQ(camera().Switch, 1) << "the HUD's button, and not the chase camera's own key too";
  key(SDL_SCANCODE_C, false);
  settle();
  EXPECT_EQ(camera().Switch, 1);
  // Down and up both arrive before a frame runs, and such a short press must still count.
  key(SDL_SCANCODE_C, true);
  key(SDL_SCANCODE_C, false);
  settle();
  EXPECT_EQ(camera().Switch, 2);
}

// P works two buttons in turn: pause while the race runs, and the panel's resume while it stands
// still.
TEST_F(WindowRace, PausePausesAndResumesAndEscapeIsTheBackKey) {
  race();
  const float running = timeScale();
  ASSERT_GT(running, 0);
  key(SDL_SCANCODE_P, true);
  engine.frame();
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(shown("/Panels/Pause"));
  EXPECT_FALSE(shown("/Canvas/gameplay"));
  key(SDL_SCANCODE_P, false);
  // No frame runs between the release and this press, yet it has to count as a new one.
  key(SDL_SCANCODE_P, true);
  engine.frame();
  EXPECT_EQ(timeScale(), 1) << "the pause panel's resume";
  EXPECT_FALSE(shown("/Panels/Pause"));
  key(SDL_SCANCODE_P, false);

  Input& in = Input::of(engine);
  key(SDL_SCANCODE_ESCAPE, true);
  engine.frame();
  EXPECT_TRUE(in.backPressed());
  key(SDL_SCANCODE_ESCAPE, false);
  engine.frame();
  EXPECT_FALSE(in.getKey(platform::Key::Escape));
}

// The key goes down just once. After that only the button is hidden and shown, so the control must
// remember the held key and press the button when it returns.
TEST_F(WindowRace, AHiddenButtonTakesNoPressUntilItIsShown) {
  race();
  platform::GameObject& boost = button("/Canvas/gameplay/Boost").gameObject();
  boost.setActive(false);
  key(SDL_SCANCODE_LSHIFT, true);
  settle();
  EXPECT_FALSE(holds("boost"));
  // The control keeps its key even while its button is hidden, so Shift does not fall through to
  // Input.
  EXPECT_FALSE(Input::of(engine).getKey(platform::Key::LeftShift));
  boost.setActive(true);
  settle();
  EXPECT_TRUE(holds("boost")) << "still held when it came back";
  boost.setActive(false);
  settle();
  EXPECT_FALSE(holds("boost")) << "hiding it lets go";
  key(SDL_SCANCODE_LSHIFT, false);
}

TEST_F(WindowRace, AGamepadPresentAtStartRidesTheBike) {
  VirtualPad pad;
  // Built again now that the pad exists, since the backend made in SetUp started without one.
  input = std::make_unique<platform::SdlInput>();
  EXPECT_EQ(input->controllerCount(), 1u) << "opened at start, before any event";
  race();
  pump();
  EXPECT_EQ(input->controllerCount(), 1u) << "SDL's own announcement opens it only once";

  struct Case {
    const char* what;
    // Holds the control for true and lets it go for false, so triggers, stick and buttons can
    // share one loop.
    std::function<void(bool)> push;
    const char* control;
  };
  // Some released values are not zero: 0.2 on the trigger and -0.3 on the stick must count as let
  // go, while 0.6 and above, either way, counts as held.
  const Case cases[] = {
      {"right trigger",
       [&](bool on) { pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, on ? 0.8f : 0.2f); },
       "accelerate"},
      {"left trigger", [&](bool on) { pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, on ? 1.0f : 0); },
       "brake"},
      {"left stick left", [&](bool on) { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, on ? -0.9f : -0.3f); },
       "left"},
      {"left stick right", [&](bool on) { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, on ? 0.6f : 0); },
       "right"},
      {"a", [&](bool on) { pad.button(SDL_CONTROLLER_BUTTON_A, on); }, "handbrake"},
      {"x", [&](bool on) { pad.button(SDL_CONTROLLER_BUTTON_X, on); }, "boost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.push(true);
    pump();
    settle();
    EXPECT_TRUE(holds(c.control));
    c.push(false);  // below the threshold, not necessarily at rest
    pump();
    settle();
    EXPECT_TRUE(atRest());
  }

  giveTheCameraViews();
  pad.button(SDL_CONTROLLER_BUTTON_Y, true);
  pump();
  settle();
  EXPECT_EQ(camera().Switch, 1);
  pad.button(SDL_CONTROLLER_BUTTON_Y, false);
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  pump();
  engine.frame();
  EXPECT_TRUE(Input::of(engine).backPressed());
}

TEST_F(WindowRace, AGamepadPluggedInMidRaceWorksAndUnpluggingLetsGo) {
  race();
  engine.runFrames(30);
  EXPECT_EQ(input->controllerCount(), 0u);
  auto pad = std::make_unique<VirtualPad>();
  pump();
  ASSERT_EQ(input->controllerCount(), 1u);
  pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
  pad->button(SDL_CONTROLLER_BUTTON_A, true);
  pump();
  settle();
  EXPECT_EQ(bike().accel, 1);
  EXPECT_TRUE(bike().brake);
  // The test sends no release for the trigger or the button, so being at rest below means the
  // unplugging itself let go of them.
  pad.reset();  // pulled out with both held
  pump();
  settle();
  EXPECT_EQ(input->controllerCount(), 0u);
  EXPECT_TRUE(atRest());
}

TEST_F(WindowRace, InTiltModeTheStickAndTheArrowKeysTiltTheDevice) {
  // Has to be stored before race, which loads the level in the chosen control mode; the assertion
  // on istilt confirms that it took effect.
  store().setInt(keys::control, 1);
  race();
  ASSERT_TRUE(GameManager::istilt);
  ASSERT_FALSE(shown("/Canvas/gameplay/Arrows"));
  // Steering is the tilt put through this curve, so the expected values use the same curve instead
  // of fixed numbers.
  const SteerCurve& curve = camera().InputCurve;
  Input& in = Input::of(engine);
  VirtualPad pad;
  pump();

  struct Case {
    float stick;
    float tilt;  // sideways g: the stick past its 0.1 dead zone, scaled to a full 1 g
  };
  // Tilt is (|stick| - 0.1) / 0.9 with the stick's sign: -0.55 gives -(0.45 / 0.9) = -0.5, 1 gives
  // 1, and 0.05 lies inside the dead zone and gives 0. SDL carries axes as 16-bit integers, so the
  // checks allow a small error.
  for (const Case& c : {Case{-0.55f, -0.5f}, Case{1.0f, 1.0f}, Case{0.05f, 0}}) {
    SCOPED_TRACE(c.stick);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, c.stick);
    pump();
    settle();
    EXPECT_NEAR(in.acceleration().x, c.tilt, 1e-3f);
    EXPECT_NEAR(bike().steerAmount, curve.evaluate(c.tilt), 1e-3f);
  }
  // Centres the stick first, so the full tilt below comes from the arrow key alone.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pump();
  key(SDL_SCANCODE_RIGHT, true);
  settle();
  EXPECT_NEAR(in.acceleration().x, 1, 1e-6f);
  EXPECT_FLOAT_EQ(bike().steerAmount, curve.evaluate(1));
  EXPECT_FALSE(button("/Canvas/gameplay/Arrows/Right").pressed()) << "tilted, not pressed";
  key(SDL_SCANCODE_RIGHT, false);
  settle();
  // With stick and key let go, only the resting 1 g along -z remains.
  EXPECT_EQ(in.acceleration(), platform::Vec3(0, 0, -1));
  EXPECT_FLOAT_EQ(bike().steerAmount, 0);
}

// Catches a button path in the controls file that no longer matches the race's objects, and names
// the action and path in the trace.
TEST_F(WindowRace, EveryControlNamesAButtonOfTheRace) {
  race();
  for (const platform::ControlAction& a : ControlMap::of(engine).config().actions)
    for (const std::string& path : a.buttons) {
      SCOPED_TRACE(a.name + " " + path);
      platform::GameObject* o = engine.world().findPath(path);
      // Fatal because the next line dereferences o; the test therefore ends at the first missing
      // path.
      ASSERT_NE(o, nullptr);
      EXPECT_NE(o->getComponent<platform::Button>(), nullptr);
    }
}

}  // namespace
