// The mouse, fingers and typed text through the SDL backend, seen by a recording UI.

#include <memory>
#include <string>
#include <vector>

#include "frontend/sdl_session.h"
#include "platform/core/engine.h"
#include "platform/input/control_map.h"
#include "platform/input/input.h"
#include "platform/input/sdl/sdl_input.h"
#include "platform/render/screen.h"

using platform::Vec3;

namespace {

// Feeds hand-built SDL events to the input backend and checks what reaches the UI sink and Input.
// The fixture starts SDL, attaches a recording sink and fixes the screen size. Tests send events,
// then drain the sink and compare its records in order. Whether typing is on follows the sink's
// wants flag at the next input->update, while key states are read after an engine.frame.
class RecordingUi : public platform::UiSink {
 public:
  struct Event {
    std::string what;
    int id = 0;
    Vec3 at;
  };
  void pointerMoved(int id, Vec3 p) override { events.push_back({"move", id, p}); }
  void pointerDown(int id, Vec3 p) override { events.push_back({"down", id, p}); }
  void pointerUp(int id, Vec3 p) override { events.push_back({"up", id, p}); }
  void textTyped(const std::string& utf8) override { events.push_back({"text " + utf8}); }
  void backspace() override { events.push_back({"backspace"}); }
  void submit() override { events.push_back({"submit"}); }
  bool wantsText() const override { return wants; }

  // The exchange leaves events empty, so a take returns just what came in since the one before and
  // a test can check each batch by itself.
  std::vector<Event> take() { return std::exchange(events, {}); }
  std::vector<Event> events;
  bool wants = false;
};

class SdlUi : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = sdl_test::start();
    // GTEST_SKIP returns from SetUp here, so neither the backend nor started_ is set when SDL
    // cannot start.
    if (!why.empty()) GTEST_SKIP() << why;
    started_ = true;
    input = std::make_unique<platform::SdlInput>();
    input->setUiSink(&ui);
    // The expected positions in the tests are worked out from this size.
    platform::Screen::of(engine).setSize(800, 600);
  }
  void TearDown() override {
    if (!started_) return;
    // The backend has to go while SDL is still running, in the reverse of the order in SetUp.
    input.reset();
    sdl_test::stop();
  }
  void send(const SDL_Event& e) { input->handle(engine, e); }
  // SDL keeps motion and button events in different members of its event union, so the type
  // decides which one is filled. For a motion the button argument is ignored. The which argument
  // names the mouse, and SDL_TOUCH_MOUSEID there marks an event SDL made from a touch.
  void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    send(e);
  }
  // x and y are fractions of the window from 0 to 1, with y counted from the top, as SDL reports
  // touches.
  void finger(Uint32 type, SDL_FingerID f, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = f;
    e.tfinger.x = x;
    e.tfinger.y = y;
    send(e);
  }

  platform::Engine engine;
  RecordingUi ui;
  std::unique_ptr<platform::SdlInput> input;
  // Guards TearDown, which googletest runs even when SetUp has skipped the test.
  bool started_ = false;
};

// SDL counts y from the top and the UI from the bottom, and a mouse position is the centre of its
// pixel. So x 10 becomes 10.5, and y 20 becomes 600 - 20 - 0.5 = 579.5. The other two events are
// the top right and bottom left corners.
TEST_F(SdlUi, TheMouseReachesTheUiInScreenPixelsWithYUp) {
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  mouse(SDL_MOUSEMOTION, 799, 0);
  mouse(SDL_MOUSEBUTTONUP, 0, 599);
  auto got = ui.take();
  // Fatal on purpose: the loop below runs to got.size() and would read past the end of want if
  // there were more records.
  ASSERT_EQ(got.size(), 3u);
  struct Want {
    const char* what;
    Vec3 at;  // pixel centres, counted from the bottom
  };
  const Want want[] = {
      {"down", {10.5f, 579.5f, 0}}, {"move", {799.5f, 599.5f, 0}}, {"up", {0.5f, 0.5f, 0}}};
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].what, want[i].what);
    EXPECT_EQ(got[i].id, 0);
    EXPECT_FLOAT_EQ(got[i].at.x, want[i].at.x);
    EXPECT_FLOAT_EQ(got[i].at.y, want[i].at.y);
  }

  // The right button, and SDL's mouse copies of touches, press nothing.
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  mouse(SDL_MOUSEMOTION, 10, 20, 0, SDL_TOUCH_MOUSEID);
  EXPECT_TRUE(ui.take().empty());
}

// Finger ids start at 1, because 0 is the mouse's. Finger 900 takes 1 and 901 takes 2; once 900
// lifts, 902 gets 1 again although 2 is still in use. Positions are scaled and flipped without the
// mouse's half pixel: (0.25, 0.75) gives x 0.25 * 800 = 200 and y (1 - 0.75) * 600 = 150.
TEST_F(SdlUi, FingersGetTheSmallestFreeIdAndTheirPlaceOnTheScreen) {
  finger(SDL_FINGERDOWN, 900, 0.25f, 0.75f);
  finger(SDL_FINGERDOWN, 901, 1.0f, 0.0f);
  finger(SDL_FINGERMOTION, 900, 0.5f, 0.5f);
  finger(SDL_FINGERUP, 900, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 902, 0, 1);
  finger(SDL_FINGERMOTION, 777, 0, 1);                 // went down before we looked: ignored
  finger(SDL_FINGERDOWN, 5, 0, 1, SDL_MOUSE_TOUCHID);  // the mouse's copy as a finger
  auto got = ui.take();
  struct Want {
    const char* what;
    int id;
    Vec3 at;
  };
  const std::vector<Want> want = {{"down", 1, {200, 150, 0}},
                                  {"down", 2, {800, 600, 0}},
                                  {"move", 1, {400, 300, 0}},
                                  {"up", 1, {400, 300, 0}},
                                  {"down", 1, {0, 0, 0}}};
  // Seven events went in and five records come out, as the unknown finger and the mouse's copy
  // leave none.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].what, want[i].what);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_FLOAT_EQ(got[i].at.x, want[i].at.x);
    EXPECT_FLOAT_EQ(got[i].at.y, want[i].at.y);
  }
}

TEST_F(SdlUi, TypedTextAndItsKeysGoToTheUiOnlyWhileItWantsText) {
  // A control on W, as in a race, to show typing works no controls.
  platform::ControlMapConfig config;
  // Holding W acts as Escape while the control works, so backPressed tells below whether the
  // control took the key.
  platform::ControlAction back;
  back.name = "back";
  back.kind = platform::ControlAction::Kind::Key;
  back.key = platform::Key::Escape;
  platform::ControlSource w;
  w.key = platform::Key::W;
  back.sources = {w};
  config.actions = {back};
  platform::ControlMap::of(engine).configure(engine, config);
  platform::Input& in = platform::Input::of(engine);

  // The backend looks at wantsText during update, so each change of ui.wants needs an update
  // before its effect is checked.
  input->update(engine);
  EXPECT_FALSE(SDL_IsTextInputActive()) << "no field wants text";
  send(sdl_test::keyEvent(SDL_SCANCODE_BACKSPACE, true));
  send(sdl_test::keyEvent(SDL_SCANCODE_BACKSPACE, false));
  EXPECT_TRUE(ui.take().empty());

  ui.wants = true;
  input->update(engine);
  EXPECT_TRUE(SDL_IsTextInputActive());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "Zoë", sizeof(text.text.text));
  send(text);
  send(sdl_test::keyEvent(SDL_SCANCODE_BACKSPACE, true));
  // A repeated press deletes once more, as holding Backspace does in a text field; the release
  // adds nothing.
  send(sdl_test::keyEvent(SDL_SCANCODE_BACKSPACE, true, /*repeat=*/true));
  send(sdl_test::keyEvent(SDL_SCANCODE_BACKSPACE, false));
  send(sdl_test::keyEvent(SDL_SCANCODE_KP_ENTER, true));
  send(sdl_test::keyEvent(SDL_SCANCODE_KP_ENTER, false));
  // The key alone leaves no record at the sink, since letters arrive through SDL_TEXTINPUT.
  send(sdl_test::keyEvent(SDL_SCANCODE_W, true));
  auto got = ui.take();
  std::vector<std::string> what;
  for (const auto& e : got) what.push_back(e.what);
  EXPECT_EQ(what, (std::vector<std::string>{"text Zoë", "backspace", "backspace", "submit"}));
  engine.frame();
  EXPECT_FALSE(in.backPressed()) << "typing a W works no control";
  EXPECT_TRUE(in.getKey(platform::Key::W)) << "but the key is still down";
  // Without this release the W sent further down would not be a new press.
  send(sdl_test::keyEvent(SDL_SCANCODE_W, false));

  ui.wants = false;
  input->update(engine);
  EXPECT_FALSE(SDL_IsTextInputActive());
  send(sdl_test::keyEvent(SDL_SCANCODE_W, true));
  engine.frame();
  EXPECT_TRUE(in.backPressed()) << "not typing: W works its control again";
}

// No control map is configured here, so the keys go straight to Input. Keypad Enter arrives as
// Return.
TEST_F(SdlUi, KeysNoControlTakesReachTheInput) {
  struct Case {
    SDL_Scancode code;
    platform::Key key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_F11, platform::Key::F11},      {SDL_SCANCODE_F12, platform::Key::F12},
      {SDL_SCANCODE_TAB, platform::Key::Tab},      {SDL_SCANCODE_P, platform::Key::P},
      {SDL_SCANCODE_0, platform::Key::Digit0},     {SDL_SCANCODE_1, platform::Key::Digit1},
      {SDL_SCANCODE_Z, platform::Key::Z},          {SDL_SCANCODE_KP_ENTER, platform::Key::Return},
      {SDL_SCANCODE_ESCAPE, platform::Key::Escape}};
  platform::Input& in = platform::Input::of(engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::keyName(c.key));
    send(sdl_test::keyEvent(c.code, true));
    engine.frame();
    EXPECT_TRUE(in.getKeyDown(c.key));
    // The frame just run showed the press as new. This one must show the key as held only,
    // although another key-down event came in.
    send(sdl_test::keyEvent(c.code, true, /*repeat=*/true));
    engine.frame();
    EXPECT_TRUE(in.getKey(c.key));
    EXPECT_FALSE(in.getKeyDown(c.key)) << "a repeat is no new press";
    send(sdl_test::keyEvent(c.code, false));
    engine.frame();
    EXPECT_TRUE(in.getKeyUp(c.key));
  }
}

}  // namespace
