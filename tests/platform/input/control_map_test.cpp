/*
 * Follows input from a device to a button: keys, pad buttons and pad axes go into a ControlMap,
 * and a Recorder notes what the buttons on a canvas receive. The fixture creates the buttons and
 * then configures the map with actions that name them by path. A test sends input, steps the
 * engine and reads said(), which also empties the log, so each check covers only what happened
 * since the last one. The frame calls are part of what is tested, because presses are delivered on
 * a frame while some releases come at once.
 */
#include "platform/input/control_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/register_types.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/recorder.h"

using namespace platform;
using testing_support::Recorder;

namespace {

ControlSource keySource(Key k) {
  ControlSource s;
  s.kind = ControlSource::Kind::Key;
  s.key = k;
  return s;
}

// The direction picks the side of the axis by its sign, and the threshold is a distance from the
// centre. With -1 and 0.5 the source is held at -0.5 but not at -0.49 or at 0.8.
ControlSource axisSource(PadAxis a, int direction, float threshold = 0.5f) {
  ControlSource s;
  s.kind = ControlSource::Kind::PadAxis;
  s.axis = a;
  s.direction = direction;
  s.threshold = threshold;
  return s;
}

ControlSource buttonSource(PadButton b) {
  ControlSource s;
  s.kind = ControlSource::Kind::PadButton;
  s.button = b;
  return s;
}

// A tilt of -1 or 1 marks an action as steering left or right; 0 means it never takes part in
// tilting.
ControlAction action(std::string name, ControlAction::Kind kind, std::vector<std::string> buttons,
                     std::vector<ControlSource> sources, float tilt = 0) {
  ControlAction a;
  a.name = std::move(name);
  a.kind = kind;
  a.buttons = std::move(buttons);
  a.sources = std::move(sources);
  a.tilt = tilt;
  return a;
}

// A canvas of buttons whose presses, releases and clicks a recorder writes down as text.
class ControlMapTest : public ::testing::Test {
 protected:
  // The button events refer to the recorder by type name and method name, so the types are
  // registered before any object is built.
  void SetUp() override {
    registerPlatformTypes();
    Recorder::registerType();
    recorder = &engine.world().createObject("sink").addComponent<Recorder>();
    canvas = &engine.world().createObject("Canvas");
    for (const char* name : {"Go", "Left", "Right", "Pause", "Resume"}) button(name);

    ControlMapConfig c;
    using K = ControlAction::Kind;
    // One held source is enough to hold the action, and several held at once still make a single
    // press.
    c.actions.push_back(action("go", K::Hold, {"/Canvas/Go"},
                               {keySource(Key::UpArrow), axisSource(PadAxis::RightTrigger, 1, 0.3f),
                                buttonSource(PadButton::A)}));
    // Left and right share the LeftX axis and differ only in direction, so a stick position holds
    // at most one of them.
    c.actions.push_back(action("left", K::Hold, {"/Canvas/Left"},
                               {keySource(Key::LeftArrow), axisSource(PadAxis::LeftX, -1)}, -1));
    c.actions.push_back(action("right", K::Hold, {"/Canvas/Right"},
                               {keySource(Key::RightArrow), axisSource(PadAxis::LeftX, 1)}, 1));
    // The order of the paths matters: a tap goes to the first button in the list that is live, so
    // Resume only gets it when Pause cannot.
    c.actions.push_back(action("pause", K::Tap, {"/Canvas/Pause", "/Canvas/Resume"},
                               {keySource(Key::P), buttonSource(PadButton::Start)}));
    // Names a button that is never created, for checking that the map leaves such a key alone.
    c.actions.push_back(action("gone", K::Hold, {"/Canvas/Missing"}, {keySource(Key::G)}));
    // Has no buttons; it holds an input key instead, which is set separately because the helper
    // has no parameter for it.
    ControlAction back =
        action("back", K::Key, {}, {keySource(Key::Escape), buttonSource(PadButton::B)});
    back.key = Key::Escape;
    c.actions.push_back(back);
    // Tilt steering is on while the stored setting "control" equals 1. The last value is the dead
    // zone of the stick.
    c.tilt = TiltMode{"control", 1, 1.0f, 0.1f};
    map().configure(engine, c);
  }

  Button& button(const std::string& name) {
    GameObject& o = engine.world().createObject(name, canvas);
    auto& b = o.addComponent<Button>();
    // The captures are by reference, which is fine because `say` is used only before this method
    // returns; the text, such as "Go down", is put together right here.
    auto say = [&](const std::string& what) {
      return ControlBinding{recorder->gameObject().handle(), "Recorder", "Text",
                            Value(name + " " + what)};
    };
    b.onPointerDown = {say("down")};
    b.onPointerUp = {say("up")};
    b.onClick = {say("click")};
    return b;
  }
  // Returns null for a missing object. The tests also use it to switch hidden buttons back on, so
  // the path lookup has to reach inactive objects too.
  Button* find(const std::string& name) {
    GameObject* o = engine.world().findPath("/Canvas/" + name);
    return o ? o->getComponent<Button>() : nullptr;
  }
  ControlMap& map() { return ControlMap::of(engine); }
  std::vector<std::string> said() {
    auto out = recorder->texts;
    recorder->texts.clear();
    return out;
  }
  using Said = std::vector<std::string>;

  Engine engine;
  // The recorder and the canvas belong to the engine's world; these are plain pointers into it.
  Recorder* recorder = nullptr;
  GameObject* canvas = nullptr;
};

TEST_F(ControlMapTest, AHeldKeyPressesItsButtonOnceAndReleasesItOnce) {
  EXPECT_TRUE(map().key(engine, Key::UpArrow, true));
  EXPECT_EQ(said(), Said{}) << "presses wait for the frame";
  engine.frame();
  EXPECT_EQ(said(), Said{"Go down"});
  // A repeat is still reported as taken, so the caller does not hand it on elsewhere, but it adds
  // no second press.
  EXPECT_TRUE(map().key(engine, Key::UpArrow, true)) << "a repeat";
  engine.runFrames(3);
  EXPECT_EQ(said(), Said{});
  EXPECT_TRUE(map().key(engine, Key::UpArrow, false));
  engine.frame();
  EXPECT_EQ(said(), Said{"Go up"});
}

TEST_F(ControlMapTest, KeysAreTakenOnlyWhereTheirButtonsExistOrTheyHoldAnInputKey) {
  EXPECT_FALSE(map().key(engine, Key::G, true)) << "its button is not in this world";
  EXPECT_FALSE(map().key(engine, Key::G, false));
  EXPECT_FALSE(map().key(engine, Key::Z, true)) << "bound to nothing";
  EXPECT_FALSE(map().key(engine, Key::Z, false));

  EXPECT_TRUE(map().key(engine, Key::Escape, true));
  engine.frame();
  EXPECT_TRUE(Input::of(engine).backPressed());
  map().key(engine, Key::Escape, false);
  engine.frame();
  EXPECT_FALSE(Input::of(engine).getKey(Key::Escape));

  // A press made before the button existed is not the map's, and neither is its release.
  engine.world().destroy(find("Go")->gameObject());
  engine.frame();
  EXPECT_FALSE(map().key(engine, Key::UpArrow, true));
  button("Go");
  // Who owns a key is settled when it goes down. The map refused that press, so it refuses the
  // release as well, although the button exists by now.
  EXPECT_FALSE(map().key(engine, Key::UpArrow, false));
  engine.frame();
  EXPECT_EQ(said(), Said{});
}

TEST_F(ControlMapTest, AHiddenOrDisabledButtonTakesNothingUntilItIsLiveAgain) {
  find("Go")->gameObject().setActive(false);
  map().key(engine, Key::UpArrow, true);
  engine.runFrames(2);
  EXPECT_EQ(said(), Said{});
  find("Go")->gameObject().setActive(true);
  // No new key event is needed: the action stays held while its button is hidden, and the frame
  // finds the button live again.
  engine.frame();
  EXPECT_EQ(said(), Said{"Go down"}) << "held while it came back";

  find("Go")->interactable = false;
  engine.frame();
  // Losing `interactable` is noticed on the next frame and gives a release without a click.
  EXPECT_EQ(said(), Said{"Go up"});
  engine.frame();
  EXPECT_EQ(said(), Said{});
  find("Go")->interactable = true;
  engine.frame();
  EXPECT_EQ(said(), Said{"Go down"});

  find("Go")->gameObject().setActive(false);
  EXPECT_EQ(said(), Said{"Go up"}) << "hiding lets go at once";
  map().key(engine, Key::UpArrow, false);
  // The button was already let go when it was hidden, so releasing the key must not send a second
  // "up".
  engine.runFrames(2);
  EXPECT_EQ(said(), Said{});
}

TEST_F(ControlMapTest, ATapGoesToTheFirstLiveButtonOncePerPress) {
  map().key(engine, Key::P, true);
  engine.frame();
  EXPECT_EQ(said(), (Said{"Pause down", "Pause up", "Pause click"}));
  engine.runFrames(2);
  EXPECT_EQ(said(), Said{}) << "held is still one press";
  map().key(engine, Key::P, false);

  find("Pause")->gameObject().setActive(false);
  // The pad number is arbitrary; it only has to be the same for the press and the release.
  map().padButton(engine, 7, PadButton::Start, true);
  engine.frame();
  EXPECT_EQ(said(), (Said{"Resume down", "Resume up", "Resume click"}));
  map().padButton(engine, 7, PadButton::Start, false);

  find("Resume")->gameObject().setActive(false);
  map().key(engine, Key::P, true);
  map().key(engine, Key::P, false);
  engine.frame();
  EXPECT_EQ(said(), Said{}) << "nothing live: the press is dropped";
  find("Resume")->gameObject().setActive(true);
  // The earlier frame used the press up although nobody could take it, so a button shown later
  // does not receive an old tap.
  engine.frame();
  EXPECT_EQ(said(), Said{});
}

TEST_F(ControlMapTest, PressesShorterThanAFrameStillCount) {
  map().key(engine, Key::UpArrow, true);
  map().key(engine, Key::UpArrow, false);
  map().key(engine, Key::P, true);
  map().key(engine, Key::P, false);
  map().key(engine, Key::P, true);
  map().key(engine, Key::P, false);
  engine.frame();
  // The two kinds differ: a hold gets its "down" now and its "up" on the next frame, while both
  // taps are delivered complete within this one.
  EXPECT_EQ(said(), (Said{"Go down", "Pause down", "Pause up", "Pause click", "Pause down",
                          "Pause up", "Pause click"}));
  engine.frame();
  EXPECT_EQ(said(), Said{"Go up"});
}

TEST_F(ControlMapTest, AxesHoldPastTheirThresholdInTheirDirection) {
  struct Case {
    PadAxis axis;
    float value;
    bool go, left, right;
  };
  // The threshold itself counts as held: 0.3 presses the trigger and 0.29 does not.
  const Case cases[] = {
      {PadAxis::RightTrigger, 0.29f, false, false, false},
      {PadAxis::RightTrigger, 0.3f, true, false, false},
      {PadAxis::RightTrigger, 1.7f, true, false, false},  // clamped, still held
      {PadAxis::LeftX, -0.49f, false, false, false},
      {PadAxis::LeftX, -0.5f, false, true, false},
      {PadAxis::LeftX, 0.8f, false, false, true},
      {PadAxis::LeftY, 1.0f, false, false, false},  // an axis nothing listens to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << padAxisName(c.axis) << " " << c.value);
    map().padAxis(engine, 3, c.axis, c.value);
    // held() is asked without stepping a frame, so it answers from the input as it stands, ahead
    // of what the buttons have been told.
    EXPECT_EQ(map().held("go"), c.go);
    EXPECT_EQ(map().held("left"), c.left);
    EXPECT_EQ(map().held("right"), c.right);
    // Back to the centre, so that one case does not leave an action held for the next.
    map().padAxis(engine, 3, c.axis, 0);
  }
}

TEST_F(ControlMapTest, EveryPadHoldsAndAnUnpluggedPadLetsGo) {
  map().padButton(engine, 1, PadButton::A, true);
  map().padAxis(engine, 2, PadAxis::RightTrigger, 1);
  engine.frame();
  EXPECT_EQ(said(), Said{"Go down"});
  // Holds are kept per pad: removing pad 1 drops its A button, but the trigger of pad 2 goes on
  // holding the same action.
  map().padRemoved(engine, 1);
  engine.frame();
  EXPECT_EQ(said(), Said{}) << "the other pad still holds it";
  map().padRemoved(engine, 2);
  engine.frame();
  EXPECT_EQ(said(), Said{"Go up"});
  EXPECT_FALSE(map().held("go"));
}

TEST_F(ControlMapTest, InTiltModeSteeringTiltsTheDeviceInsteadOfPressing) {
  Input& in = Input::of(engine);
  engine.store().setInt("control", 1);
  struct Case {
    float stick;
    float x;  // sideways g
  };
  // The dead zone is 0.1: the rest of the travel is scaled to a full tilt.
  const Case cases[] = {{0.05f, 0}, {-0.55f, -0.5f}, {1.0f, 1.0f}, {0.28f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    map().padAxis(engine, 0, PadAxis::LeftX, c.stick);
    engine.frame();
    EXPECT_NEAR(in.acceleration().x, c.x, 1e-5f);
    EXPECT_NEAR(in.acceleration().y, 0, 1e-6f);
    // The downward part shrinks as the sideways part grows: at a tilt of 0.5 it is about -0.866,
    // at full tilt it is 0.
    EXPECT_NEAR(in.acceleration().z, -std::sqrt(1 - c.x * c.x), 1e-5f) << "still 1 g in all";
  }
  map().padAxis(engine, 0, PadAxis::LeftX, 0);
  map().key(engine, Key::LeftArrow, true);
  engine.frame();
  EXPECT_NEAR(in.acceleration().x, -1, 1e-6f);
  map().key(engine, Key::RightArrow, true);
  engine.frame();
  // The held steering actions add up, -1 + 1, so neither key wins over the other.
  EXPECT_NEAR(in.acceleration().x, 0, 1e-6f) << "both ways cancel";
  map().key(engine, Key::LeftArrow, false);
  map().key(engine, Key::RightArrow, false);
  engine.frame();
  EXPECT_EQ(in.acceleration(), Vec3(0, 0, -1)) << "flat once let go";
  EXPECT_EQ(said(), Said{}) << "the arrows were never pressed";

  // Buttons mode: the arrows again, and the tilt left alone.
  engine.store().setInt("control", 0);
  // Set by hand to a value steering would not produce, so that any write by the map in buttons
  // mode would show.
  in.setAcceleration({0.3f, 0, -0.95f});
  map().key(engine, Key::RightArrow, true);
  engine.frame();
  EXPECT_EQ(said(), Said{"Right down"});
  EXPECT_FLOAT_EQ(in.acceleration().x, 0.3f);
  // Switching to tilt while held lets the arrow go.
  engine.store().setInt("control", 1);
  engine.frame();
  EXPECT_EQ(said(), Said{"Right up"});
  // The key is still down, so the hold that just left the arrow button now steers to a full tilt.
  EXPECT_NEAR(in.acceleration().x, 1, 1e-6f);
}

TEST_F(ControlMapTest, ReconfiguringLetsGoOfWhatTheOldActionsHeld) {
  map().key(engine, Key::UpArrow, true);
  map().key(engine, Key::Escape, true);
  engine.frame();
  EXPECT_EQ(said(), Said{"Go down"});
  map().configure(engine, {});
  // No frame in between: configuring releases the buttons itself, before the old actions are gone.
  EXPECT_EQ(said(), Said{"Go up"});
  engine.frame();
  EXPECT_FALSE(Input::of(engine).getKey(Key::Escape));
  EXPECT_FALSE(map().key(engine, Key::UpArrow, false)) << "no action wants it now";
}

TEST(PadNames, NamesRoundTrip) {
  // Going from name back to value also catches two buttons sharing a name, as the lookup can
  // return only one of them.
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
    EXPECT_EQ(padButtonNamed(padButtonName(static_cast<PadButton>(b))), static_cast<PadButton>(b));
  for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a)
    EXPECT_EQ(padAxisNamed(padAxisName(static_cast<PadAxis>(a))), static_cast<PadAxis>(a));
  EXPECT_EQ(padButtonNamed("dpad up"), PadButton::DpadUp);
  EXPECT_EQ(padAxisNamed("right trigger"), PadAxis::RightTrigger);
  EXPECT_EQ(padButtonNamed("select"), std::nullopt);
}

}  // namespace
