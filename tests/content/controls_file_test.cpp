/*
 * Checks the loading of the controls file from two sides. One test loads the game's real content
 * and compares the race controls with the HUD buttons they work, their kind and a key of each,
 * then looks at the tilt and gamepad settings. The other runs once per bad case: it writes a small
 * broken file to a temporary path, loads it, and expects an error with the file name, the line and
 * a telling piece of the message. The fixture deletes that path after each case, so the case
 * without a file finds none left by an earlier one.
 */
#include "content/controls_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/content_error.h"

using platform::ControlAction;
using platform::ControlSource;
using platform::Key;
using platform::PadAxis;
using platform::PadButton;

namespace {

// Returns the first action of that name, or null. The pointer leads into c, so it holds only while
// c lives and its list is unchanged.
const ControlAction* find(const platform::ControlMapConfig& c, const std::string& name) {
  for (const ControlAction& a : c.actions)
    if (a.name == name) return &a;
  return nullptr;
}

// Tests the kind before the key, so the key field of a gamepad source is not taken for a keyboard
// key.
bool hasKey(const ControlAction& a, Key k) {
  for (const ControlSource& s : a.sources)
    if (s.kind == ControlSource::Kind::Key && s.key == k) return true;
  return false;
}

TEST(ControlsFile, TheGamesControlsWorkTheRaceHud) {
  platform::ControlMapConfig c = content::loadControls(KESTROVA_SOURCE_DIR "/content");
  struct Case {
    const char* action;
    const char* button;
    ControlAction::Kind kind;
    Key key;
  };
  using K = ControlAction::Kind;
  const Case cases[] = {
      {"accelerate", "/Canvas/gameplay/Accelerate", K::Hold, Key::UpArrow},
      {"brake", "/Canvas/gameplay/Brake", K::Hold, Key::S},
      {"steer left", "/Canvas/gameplay/Arrows/Left", K::Hold, Key::A},
      {"steer right", "/Canvas/gameplay/Arrows/Right", K::Hold, Key::RightArrow},
      {"handbrake", "/Canvas/gameplay/HandBrake", K::Hold, Key::Space},
      {"boost", "/Canvas/gameplay/Boost", K::Hold, Key::LeftShift},
      {"camera", "/Canvas/gameplay/CameraSwitch", K::Tap, Key::C},
      {"pause", "/Canvas/gameplay/Pause", K::Tap, Key::P},
  };
  for (const Case& want : cases) {
    SCOPED_TRACE(want.action);
    const ControlAction* a = find(c, want.action);
    ASSERT_NE(a, nullptr);
    ASSERT_FALSE(a->buttons.empty());
    EXPECT_EQ(a->buttons[0], want.button);
    EXPECT_EQ(a->kind, want.kind);
    EXPECT_TRUE(hasKey(*a, want.key));
  }
  const ControlAction* back = find(c, "back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kind, K::Key);
  EXPECT_EQ(back->key, Key::Escape);
  ASSERT_TRUE(c.tilt);
  EXPECT_EQ(c.tilt->setting, "control");
  EXPECT_EQ(c.tilt->value, 1);
  // The steering actions are used without a null check because the loop above has already ended
  // the test if either was absent.
  EXPECT_EQ(find(c, "steer left")->tilt, -1);
  EXPECT_EQ(find(c, "steer right")->tilt, 1);

  // The gamepad side: right trigger past 0.3, the left stick's x split into its two ways.
  const ControlSource& trigger = find(c, "accelerate")->sources.back();
  EXPECT_EQ(trigger.kind, ControlSource::Kind::PadAxis);
  EXPECT_EQ(trigger.axis, PadAxis::RightTrigger);
  EXPECT_FLOAT_EQ(trigger.threshold, 0.3f);
  // Reads the third source, so the order of the sources counts: another one placed before the
  // stick makes this fail.
  const ControlSource& stick = find(c, "steer left")->sources[2];
  EXPECT_EQ(stick.axis, PadAxis::LeftX);
  EXPECT_EQ(stick.direction, -1);
  EXPECT_FLOAT_EQ(stick.threshold, 0.5f);
  EXPECT_EQ(find(c, "back")->sources.back().button, PadButton::B);
}

struct BadCase {
  const char* name;
  // Null means that no file is written at all.
  const char* text;
  int line;
  const char* message;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in place of
// the struct's raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadControls : public ::testing::TestWithParam<BadCase> {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() /
            ("kestrova-controls-" + std::to_string(::getpid()) + ".json");
  }
  // remove returns false for a path that does not exist instead of raising an error, so the case
  // without a file passes through here too.
  void TearDown() override { std::filesystem::remove(file_); }
  std::filesystem::path file_;
};

TEST_P(BadControls, NameTheFileTheLineAndTheAction) {
  const BadCase& c = GetParam();
  if (c.text) std::ofstream(file_) << c.text;
  try {
    // The second argument is the name that errors carry, which is why the expected file is
    // controls.json and not the temporary path.
    content::loadControls(file_, "controls.json");
    FAIL() << "no error for " << c.name;
  } catch (const content::ContentError& e) {
    EXPECT_EQ(e.file(), "controls.json");
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

#define ACTION(x) \
  "{\"actions\": [\n {\"name\": \"go\", \"button\": \"/C/Go\", \"keys\": [\"up\"],\n" x "}]}"

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadControls,
    ::testing::Values(
        BadCase{"syntax", "{\"actions\": [\n  {\"name\": \"go\",,}\n]}", 2, "bad JSON"},
        BadCase{"no_actions", "{\n \"actions\": []\n}", 2, "\"actions\" must list"},
        BadCase{"unknown_top", "{\n \"action\": []\n}", 2, "unknown key \"action\""},
        BadCase{"unknown_key",
                "{\"actions\": [\n {\"name\": \"go\", \"button\": \"/C/Go\",\n \"keys\": "
                "[\"up\", \"shift\"]}]}",
                3, "action \"go\": unknown key \"shift\""},
        BadCase{"unknown_pad", ACTION(" \"pad\": [\"left z-\"]"), 3,
                "unknown gamepad input \"left z-\""},
        BadCase{"stick_without_direction", ACTION(" \"pad\": [\"left x\"]"), 3,
                "needs its direction"},
        BadCase{"trigger_backwards", ACTION(" \"pad\": [\"right trigger-\"]"), 3,
                "only pushes one way"},
        BadCase{"threshold", ACTION(" \"threshold\": 0"), 3, "above 0 and at most 1"},
        BadCase{"no_target", "{\"actions\": [\n {\"name\": \"go\", \"keys\": [\"up\"]}]}", 2,
                "exactly one of"},
        BadCase{"relative_path",
                "{\"actions\": [\n {\"name\": \"go\",\n \"button\": \"Canvas/Go\", \"keys\": "
                "[\"up\"]}]}",
                3, "object path"},
        BadCase{"no_sources", "{\"actions\": [\n {\"name\": \"go\", \"button\": \"/C/Go\"}]}", 2,
                "no \"keys\" or \"pad\""},
        BadCase{"twice",
                "{\"actions\": [\n {\"name\": \"go\", \"key\": \"escape\", \"keys\": [\"b\"]},\n "
                "{\"name\": \"go\", \"key\": \"escape\", \"keys\": [\"a\"]}]}",
                3, "listed twice"},
        BadCase{"tapped_key",
                "{\"actions\": [\n {\"name\": \"go\", \"key\": \"escape\",\n \"tap\": true, "
                "\"keys\": [\"b\"]}]}",
                3, "held, not tapped"},
        BadCase{"tilt_nobody_steers",
                "{\"tilt\": {\"setting\": \"control\"},\n \"actions\": [\n {\"name\": \"go\", "
                "\"key\": \"escape\", \"keys\": [\"b\"]}]}",
                1, "no action steers by tilt"},
        BadCase{"tilt_range", "{\"tilt\": {\"setting\": \"control\",\n \"range\": -1}}", 2,
                "\"range\""},
        BadCase{"missing_file", nullptr, 0, "cannot read the file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
