/*
 * Checks the text an input field holds after code sets it, a user types into it or its limit
 * changes, and who hears about the end of an edit. Setting, typing and lowering the limit all cut
 * at whole characters, while typing, backspace and end of edit also depend on the interactable
 * flag. The fixture makes a new engine and one field for each test.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/register_types.h"
#include "platform/ui/input_field.h"
#include "recorder.h"

using namespace platform;
using testing_support::Recorder;

namespace {

class InputFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { field = &engine.world().createObject("name").addComponent<InputField>(); }
  Engine engine;
  // A pointer because the field can be made no earlier than SetUp; the object belongs to the
  // engine's world, so nothing is deleted here.
  InputField* field = nullptr;
};

// Limits count UTF-8 code points, not bytes: "é" is two bytes, "日" three, "🏁" four.
TEST_F(InputFieldTest, CharacterLimitCutsSetTextAtWholeCharacters) {
  struct Case {
    int limit;
    const char* in;
    const char* want;
    size_t length;
  };
  const Case cases[] = {
      {0, "abcdef", "abcdef", 6},
      {3, "abc", "abc", 3},
      {3, "abcdef", "abc", 3},
      {3, "h\xC3\xA9llo", "h\xC3\xA9l", 3},
      {2, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC", 2},
      {1, "\xF0\x9F\x8F\x81go", "\xF0\x9F\x8F\x81", 1},
      {5, "", "", 0},
      // A broken sequence stays with the character it follows.
      {3, "ab\xE2\x82", "ab\xE2\x82", 3},
      {-4, "abcdef", "abcdef", 6},  // a negative limit means none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << " " << c.in);
    // The limit goes first so that setText does the cutting. The field is reused, but setText
    // replaces whatever the previous case left.
    field->setCharacterLimit(c.limit);
    field->setText(c.in);
    EXPECT_EQ(field->text(), c.want);
    EXPECT_EQ(field->length(), c.length);
  }
}

TEST_F(InputFieldTest, TypingStopsAtTheLimit) {
  struct Case {
    int limit;
    const char* start;
    std::vector<const char*> typed;
    const char* want;
  };
  const Case cases[] = {
      {5, "abc", {"defg"}, "abcde"},
      {5, "abc", {"de", "f"}, "abcde"},
      {4, "abc", {"\xC3\xA9\xC3\xA9"}, "abc\xC3\xA9"},
      {0, "abc", {"def", "ghi"}, "abcdefghi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    field->setCharacterLimit(c.limit);
    field->setText(c.start);
    // Text that does not fit is cut, not refused: with limit 5, "abc" takes "de" from "defg". Once
    // full, a further "f" changes nothing.
    for (const char* t : c.typed) field->appendText(t);
    EXPECT_EQ(field->text(), c.want);
  }
}

TEST_F(InputFieldTest, LoweringTheLimitCutsWhatIsThereInEitherWriteOrder) {
  field->setText("racer one");
  field->setCharacterLimit(5);
  EXPECT_EQ(field->text(), "racer");
  field->setCharacterLimit(0);
  EXPECT_EQ(field->text(), "racer");  // what was cut stays cut

  // Fields written through the type info must obey the limit as the setters do. Here the limit
  // comes before the text, the reverse of the order above.
  const TypeInfo& type = InputField::staticType();
  auto& loaded = engine.world().createObject("loaded").addComponent<InputField>();
  EXPECT_EQ(type.field("characterLimit")->set(loaded, Value(4)), "");
  EXPECT_EQ(type.field("text")->set(loaded, Value("abcdef")), "");
  EXPECT_EQ(loaded.text(), "abcd");
}

TEST_F(InputFieldTest, BackspaceRemovesAWholeCharacter) {
  field->setText("a\xF0\x9F\x8F\x81");
  field->backspace();
  EXPECT_EQ(field->text(), "a");
  field->backspace();
  // The text is already empty here, so this call must do nothing.
  field->backspace();
  EXPECT_EQ(field->text(), "");
}

TEST_F(InputFieldTest, TypingAndEndEditNeedAnInteractableField) {
  registerPlatformTypes();
  Recorder::registerType();
  auto& sink = engine.world().createObject("sink").addComponent<Recorder>();
  // Both bindings call the same method. The one without a value receives the field's text, the
  // other its own fixed value, and they run in list order.
  field->onEndEdit = {{sink.gameObject().handle(), "Recorder", "Text", {}},
                      {sink.gameObject().handle(), "Recorder", "Text", Value("fixed")}};
  field->setText("Kes");
  field->appendText("trova");
  field->endEdit();
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"Kestrova", "fixed"}));

  // The flag stops typing, backspace and the end-edit event, but not setText, which also raises no
  // event: the sink still holds two texts.
  field->interactable = false;
  field->appendText("!");
  field->backspace();
  field->endEdit();
  field->setText("set by code");
  EXPECT_EQ(field->text(), "set by code");
  EXPECT_EQ(sink.texts.size(), 2u);
}

}  // namespace
