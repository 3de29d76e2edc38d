/*
 * Feeds pointer and text events into the engine's UiEvents and checks which control reacts. Events
 * wait until engine.frame() applies them, so each check of their effect comes after a frame, and
 * checks of colours or vertices also need a draw() after that. Button clicks, toggle changes and
 * finished edits all end up as strings in the fixture's recorder. Points are given as offsets from
 * the screen's centre, where most of the controls are placed.
 */
#include <gtest/gtest.h>

#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_events.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

class Events : public testing_support::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The fixture's button helper gives its images the sprite "solid", so the picture must exist
    // under that name for the tint test to find it.
    addPicture("solid", 4, 4);
    events = &UiEvents::of(engine);
  }
  // Screen point of a reference-pixel offset from the screen's centre (1280x720: 1:1).
  static Vec3 at(float x, float y) { return {640 + x, 360 + y, 0}; }
  // Queues the press and the release together and lets one frame apply both, so the bindings have
  // run by the time it returns. A press and release within a single frame must therefore still
  // count as a click.
  void click(Vec3 p, int id = 0) {
    events->pointerDown(id, p);
    events->pointerUp(id, p);
    engine.frame();
  }
  const std::vector<std::string>& clicks() const { return recorder->texts; }
  UiEvents* events = nullptr;
};

TEST_F(Events, AClickOnAButtonRunsItsBindingAndOneBesideItDoesNot) {
  // Centred and 200x60, the button reaches 100 to each side and 30 up and down. So 150 across and
  // 40 up miss it, while (99, -29) is one unit inside both edges.
  button("ok", {}, {200, 60, 0});
  click(at(150, 0));  // beside
  click(at(0, 40));   // above
  EXPECT_TRUE(clicks().empty());
  EXPECT_FALSE(events->pointerOverControl(0));
  click(at(0, 0));
  click(at(99, -29));  // inside, near the corner
  EXPECT_EQ(clicks(), (std::vector<std::string>{"ok", "ok"}));
  EXPECT_TRUE(events->pointerOverControl(0));
}

TEST_F(Events, PressesApplyAtTheStartOfTheNextFrame) {
  Button& b = button("go", {}, {200, 60, 0});
  events->pointerDown(1, at(0, 0));
  // The press is only queued at this point; the button's state changes when the next frame begins.
  EXPECT_FALSE(b.pressed());
  engine.frame();
  EXPECT_TRUE(b.pressed());
  events->pointerUp(1, at(0, 0));
  engine.frame();
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(clicks(), std::vector<std::string>{"go"});
}

TEST_F(Events, TheTopmostButtonTakesThePointer) {
  Canvas& top = makeCanvas("Top", 3);
  button("low", {}, {300, 100, 0});
  button("high", {}, {100, 50, 0}, &top.gameObject());
  // Created later on the same canvas, but the higher canvas still draws over it.
  button("late", {}, {300, 100, 0});
  // All three buttons cover the centre, and the canvas with order 3 wins. At 120 across, "high" is
  // out of reach, as it extends only 50 from the centre, while "low" and "late" extend 150.
  click(at(0, 0));
  click(at(120, 0));  // only the low canvas's buttons there: the later sibling wins
  EXPECT_EQ(clicks(), (std::vector<std::string>{"high", "late"}));
}

TEST_F(Events, APanelThatStopsPointersShieldsTheButtonsBelow) {
  button("hud", {}, {100, 50, 0});
  Canvas& panels = makeCanvas("Panels", 5);
  auto& panel = element("pause", {0.5f, 0.5f, 0}, {}, {600, 400, 0}, &panels.gameObject());
  // This flag makes a plain image stop pointers although it has no control to run. The press is
  // used up without a click, but still counts as being over the UI.
  panel.addComponent<Image>().raycastTarget = true;
  click(at(0, 0));
  EXPECT_TRUE(clicks().empty());
  EXPECT_TRUE(events->pointerOverControl(0));
  panel.setActive(false);
  click(at(0, 0));
  EXPECT_EQ(clicks(), std::vector<std::string>{"hud"});
}

TEST_F(Events, HiddenAndNotInteractableButtonsTakeNothing) {
  button("below", {}, {300, 100, 0});
  Button& over = button("over", {}, {100, 50, 0});
  struct Case {
    const char* why;
    bool active, enabled, interactable;
  };
  const Case cases[] = {{"object hidden", false, true, true},
                        {"button disabled", true, false, true},
                        {"not interactable", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    over.gameObject().setActive(c.active);
    over.setEnabled(c.enabled);
    over.interactable = c.interactable;
    // Clicks pile up in the recorder, so each row clears them to see its own click alone.
    recorder->texts.clear();
    click(at(0, 0));
    // The press goes through to the button below.
    EXPECT_EQ(clicks(), std::vector<std::string>{"below"});
    EXPECT_FALSE(over.pressed());
  }
}

TEST_F(Events, AReleaseAwayFromTheButtonIsNoClick) {
  Button& b = button("go", {}, {200, 60, 0});
  events->pointerDown(0, at(0, 0));
  engine.frame();
  EXPECT_TRUE(b.pressed());
  events->pointerMoved(0, at(50, 0));  // still over it
  engine.frame();
  EXPECT_TRUE(b.pressed());
  events->pointerMoved(0, at(400, 0));
  engine.frame();
  EXPECT_FALSE(b.pressed());  // leaving a held button lets it go
  events->pointerUp(0, at(400, 0));
  engine.frame();
  EXPECT_TRUE(clicks().empty());
}

TEST_F(Events, HeldControlsReleaseWhenTheirFingerSlidesOff) {
  Button& gas = button("gas", {200, 0, 0}, {120, 120, 0});
  Button& steer = button("steer", {-200, 0, 0}, {120, 120, 0});
  events->pointerDown(1, at(200, 0));
  events->pointerDown(2, at(-200, 0));
  engine.frame();
  EXPECT_TRUE(gas.pressed());
  EXPECT_TRUE(steer.pressed());
  // Only finger 1 moves, and 300 up is well outside the button's half height of 60. Pointer ids
  // keep the two presses apart.
  events->pointerMoved(1, at(200, 300));
  engine.frame();
  EXPECT_FALSE(gas.pressed());
  EXPECT_TRUE(steer.pressed());  // the other finger still holds its control
}

TEST_F(Events, MouseHoverAndPressTintTheButton) {
  Button& b = button("go", {}, {200, 60, 0});
  SharedPicture solid = TextureLibrary::of(engine).find("solid");
  engine.frame();
  draw();
  EXPECT_EQ(colorOf(solid), b.normalColor);
  events->pointerMoved(0, at(10, 0));
  engine.frame();
  draw();
  EXPECT_EQ(colorOf(solid), b.highlightedColor);
  events->pointerDown(0, at(10, 0));
  engine.frame();
  draw();
  EXPECT_EQ(colorOf(solid), b.pressedColor);
  // Release and departure are applied in the same frame, so the button goes from pressed straight
  // to its normal colour without a highlighted frame between.
  events->pointerUp(0, at(10, 0));
  events->pointerMoved(0, at(500, 0));
  engine.frame();
  draw();
  EXPECT_EQ(colorOf(solid), b.normalColor);
}

TEST_F(Events, AToggleFlipsOnAClick) {
  auto& o = element("sound", {0.5f, 0.5f, 0}, {}, {60, 60, 0});
  auto& toggle = o.addComponent<Toggle>();
  // The recorder's Text operation takes a string, so the binding carries a fixed "t" in place of
  // the toggle's state. The number of entries then equals the number of flips.
  toggle.onValueChanged = {{recorder->gameObject().handle(), "Recorder", "Text", std::string("t")}};
  click(at(0, 0));
  EXPECT_FALSE(toggle.isOn);
  click(at(0, 0));
  EXPECT_TRUE(toggle.isOn);
  toggle.interactable = false;
  click(at(0, 0));
  EXPECT_TRUE(toggle.isOn);
  // Two flips were recorded; the third click met a toggle that is not interactable and added
  // nothing.
  EXPECT_EQ(clicks().size(), 2u);
}

TEST_F(Events, ASliderFollowsTheDraggingPointer) {
  auto& o = element("volume", {0.5f, 0.5f, 0}, {}, {400, 40, 0});
  auto& slider = o.addComponent<Slider>();
  engine.frame();  // created: value writes apply from now on
  slider.setMaxValue(10);
  // The slider spans -200..200, so -100 is (200 - 100) / 400 = 0.25 along it, and 0.25 of 10 is
  // 2.5.
  events->pointerDown(0, at(-100, 0));  // a quarter along
  engine.frame();
  EXPECT_NEAR(slider.value(), 2.5f, 1e-4f);
  events->pointerMoved(0, at(500, 100));  // past the end, still dragging
  engine.frame();
  EXPECT_FLOAT_EQ(slider.value(), 10);
  events->pointerUp(0, at(500, 100));
  // This point is the slider's left end. Were the drag still going on, the value would fall to 0
  // and the check below would fail.
  events->pointerMoved(0, at(-200, 0));  // no longer pressed
  engine.frame();
  EXPECT_FLOAT_EQ(slider.value(), 10);
}

TEST_F(Events, AnInputFieldGetsTypedTextOnlyWhileFocused) {
  auto& o = element("name", {0.5f, 0.5f, 0}, {}, {300, 50, 0});
  auto& field = o.addComponent<InputField>();
  // The empty Value lets the binding pass on the field's own text.
  field.onEndEdit = {{recorder->gameObject().handle(), "Recorder", "Text", Value()}};
  events->textTyped("lost");
  engine.frame();
  EXPECT_EQ(field.text(), "");
  EXPECT_FALSE(events->wantsText());

  click(at(0, 0));
  EXPECT_TRUE(events->wantsText());
  events->textTyped("Ana\n");  // a stray newline is not text
  // These two bytes are one UTF-8 character. The single backspace after them must remove both, or
  // a broken byte would remain between "Ana" and "s".
  events->textTyped("\xC3\xAF");
  events->backspace();
  events->textTyped("s");
  engine.frame();
  EXPECT_EQ(field.text(), "Anas");

  events->submit();
  engine.frame();
  EXPECT_FALSE(events->wantsText());
  EXPECT_EQ(clicks(), std::vector<std::string>{"Anas"});
  events->textTyped("!");
  engine.frame();
  EXPECT_EQ(field.text(), "Anas");

  click(at(0, 0));
  // The second edit changes no text, yet ending it still runs onEndEdit, which brings the recorded
  // entries to two.
  click(at(400, 0));  // a press elsewhere ends the edit
  EXPECT_FALSE(events->wantsText());
  EXPECT_EQ(clicks().size(), 2u);

  click(at(0, 0));
  // Hiding the object while its field has focus must give the focus up, or typed text would go on
  // being wanted for a field nobody can see.
  o.setActive(false);
  engine.frame();
  EXPECT_FALSE(events->wantsText());
}

TEST_F(Events, AFocusedFieldDrawsACaretAndAnEmptyOneItsPlaceholder) {
  auto& o = element("name", {0.5f, 0.5f, 0}, {}, {300, 50, 0});
  auto& field = o.addComponent<InputField>();
  field.placeholder = "Your name";
  draw();
  // Takes the vertex count only if glyphs were drawn, so a missing font shows up as 0 rather than
  // as a count of other shapes. With four vertices to a glyph, 32 are expected.
  const size_t placeholderGlyphs = glyphBox().empty() ? 0 : list.vertices.size();
  EXPECT_EQ(placeholderGlyphs, 9u * 4u - 4u);  // "Your name": eight glyphs, the space none
  for (const auto& v : list.vertices) EXPECT_NEAR(v.color.a, 0.5f, 1e-6f);

  click(at(0, 0));
  draw();  // real time 1/60 s: the caret's first half second
  // The caret adds one rectangle of four vertices, 36 in all, so the placeholder is still drawn
  // while the empty field has focus.
  EXPECT_EQ(list.vertices.size(), placeholderGlyphs + 4);
}

}  // namespace
