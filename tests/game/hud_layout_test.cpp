// The race's HUD and panels as laid out in content: at the game's two reference screens every
// control is on screen and clear of the others, panel buttons sit inside their card, and every
// label fits its box.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bike/BikeControl.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_font_atlas.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_text_layout.h"
#include "race_fixture.h"

using platform::Rect;
using platform::Vec3;

namespace {

// Width and height in pixels, one wide screen at 16:9 and one at 4:3; z is unused.
const Vec3 kScreens[] = {{1280, 720, 0}, {800, 600, 0}};

// Allows half a pixel for rounding: against a left edge at 0, an x of -0.4 is inside and -0.6 is
// not.
bool inside(const Rect& r, const Rect& outer) {
  return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f && r.xMax() <= outer.xMax() + 0.5f &&
         r.yMax() <= outer.yMax() + 0.5f;
}
// Rects have to share more than half a pixel on both axes. If one ends at x = 100, a neighbour
// starting at 99.6 is clear of it and one starting at 99 is not.
bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() - 0.5f && b.x < a.xMax() - 0.5f && a.y < b.yMax() - 0.5f &&
         b.y < a.yMax() - 0.5f;
}

// Measures the layout for a screen size passed in, so one loaded scene serves both sizes without
// resizing the engine's screen.
class HudLayout : public RaceScene {
 protected:
  Rect rectOf(const platform::GameObject& o, Vec3 screen) {
    return platform::elementScreenRect(o, screen, engine.module<platform::TextureLibrary>());
  }
  std::vector<platform::Button*> buttonsUnder(const char* path) {
    return engine.world().findPath(path)->getComponentsInChildren<platform::Button>();
  }
  // Every shown label's text fits its rect at the size it is drawn.
  void expectLabelsFit(const char* path, Vec3 screen) {
    auto& font = platform::FontAtlas::shared();
    // Text cannot be measured without the font. A failed ASSERT leaves this helper only; the
    // calling test goes on.
    ASSERT_TRUE(font.ready());
    auto* canvas = engine.world().findPath(path)->getComponentInParent<platform::Canvas>();
    const float scale = canvas->scaleFactor(screen);
    for (auto* t : engine.world().findPath(path)->getComponentsInChildren<platform::Text>()) {
      // Best-fit labels have no single size to measure, and empty ones have nothing to overflow.
      if (t->text.empty() || t->bestFit) continue;
      const Rect r = rectOf(t->gameObject(), screen);
      // Glyphs are measured at whole pixels: a size of 30 at a scale of 0.65 is 19.5, measured as
      // 20.
      const int px = static_cast<int>(std::lround(t->fontSize * scale));
      // A label that does not wrap gets 0 as its width limit, so a long line comes out wider than
      // the box and fails, where wrapping would hide it.
      auto block = platform::breakText(font, t->text, px, t->bold, t->wrap ? r.width : 0);
      EXPECT_LE(block.width, r.width + 1) << t->gameObject().path() << " at " << screen.x;
      EXPECT_LE(block.height, r.height + 1) << t->gameObject().path() << " at " << screen.x;
    }
  }
};

TEST_F(HudLayout, ControlsAreOnScreenAndClearOfEachOther) {
  load(1);
  for (Vec3 screen : kScreens) {
    SCOPED_TRACE(screen.x);
    const Rect whole{0, 0, screen.x, screen.y};
    std::vector<platform::GameObject*> placed;
    for (auto* b : buttonsUnder("/Canvas/gameplay")) placed.push_back(&b->gameObject());
    for (const char* p : {"/Canvas/gameplay/SpeedDial", "/Canvas/gameplay/Maps/Map1",
                          "/Canvas/gameplay/PositionBoard", "/Canvas/gameplay/LapPanel"})
      placed.push_back(engine.world().findPath(p));
    // Four of these are the displays named above, so at least six buttons must have been found.
    // Without this, a search that found none would pass quietly.
    ASSERT_GE(placed.size(), 10u);
    for (size_t i = 0; i < placed.size(); ++i) {
      const Rect a = rectOf(*placed[i], screen);
      EXPECT_TRUE(inside(a, whole)) << placed[i]->path();
      // Starting at i + 1 compares each pair once and never a control with itself.
      for (size_t j = i + 1; j < placed.size(); ++j)
        EXPECT_FALSE(overlap(a, rectOf(*placed[j], screen)))
            << placed[i]->path() << " and " << placed[j]->path();
    }
    expectLabelsFit("/Canvas/gameplay", screen);
  }
}

// The cards are switched on by hand, along with their "Buttons" group if they have one, so no race
// has to be played to reach them. They are measured one card at a time, so cards left on from
// earlier rounds do not matter.
TEST_F(HudLayout, PanelButtonsSitInsideTheirCardsAndLabelsFit) {
  load(1);
  for (const char* card :
       {"/Panels/LevelComplete", "/Panels/levelfailpanel", "/Panels/Pause", "/Panels/Refuel",
        "/Panels/Refilled", "/Intro/InstructionCanvas/Instruction"}) {
    SCOPED_TRACE(card);
    platform::GameObject* panel = engine.world().findPath(card);
    ASSERT_NE(panel, nullptr);
    panel->setActive(true);
    if (auto* buttons = panel->transform().find("Buttons")) buttons->gameObject().setActive(true);
    for (Vec3 screen : kScreens) {
      SCOPED_TRACE(screen.x);
      const Rect cardRect = rectOf(*panel, screen);
      EXPECT_TRUE(inside(cardRect, {0, 0, screen.x, screen.y}));
      auto buttons = buttonsUnder(card);
      // A card without buttons would skip the loop below and prove nothing.
      ASSERT_FALSE(buttons.empty());
      for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect a = rectOf(buttons[i]->gameObject(), screen);
        EXPECT_TRUE(inside(a, cardRect)) << buttons[i]->gameObject().path();
        for (size_t j = i + 1; j < buttons.size(); ++j)
          EXPECT_FALSE(overlap(a, rectOf(buttons[j]->gameObject(), screen)));
      }
      expectLabelsFit(card, screen);
    }
  }
}

// The on-screen throttle answers a finger where it is drawn, on the smaller screen too, and lets
// go when the finger slides off it.
TEST_F(HudLayout, AFingerOnTheThrottleHoldsItUntilItSlidesOff) {
  load(1);
  engine.frame();
  platform::Screen::of(engine).setSize(800, 600);
  BikeControl* bike = gm->PlayerBike->getComponent<BikeControl>();
  ASSERT_NE(bike, nullptr);
  // The rect is worked out for the same 800 by 600 the engine's screen was just set to; otherwise
  // the finger would land beside the button.
  const Rect go = rectOf(*engine.world().findPath("/Canvas/gameplay/Accelerate"), {800, 600, 0});
  auto& events = platform::UiEvents::of(engine);
  events.pointerDown(3, go.center());
  // Pointer events reach the bike through a frame, so one is run after each before accelFwd is
  // read.
  engine.frame();
  EXPECT_FLOAT_EQ(bike->accelFwd, 1);
  EXPECT_TRUE(events.pointerOverControl(3));
  // The edge is half the width from the centre, so 0.4 of it stays on the button.
  events.pointerMoved(3, go.center() + Vec3{go.width * 0.4f, 0, 0});  // still on it
  engine.frame();
  EXPECT_FLOAT_EQ(bike->accelFwd, 1);
  // The middle of the screen is off the button, and the finger is still down: sliding off has to
  // release the throttle without a pointer-up.
  events.pointerMoved(3, {400, 300, 0});
  engine.frame();
  EXPECT_FLOAT_EQ(bike->accelFwd, 0);
  // A press beside the HUD's controls is the world's; one on the instruction card, still up, is
  // not.
  events.pointerDown(4, {60, 300, 0});
  // Fingers 4 and 5 go down together, so each must get its own answer.
  events.pointerDown(5, {400, 300, 0});
  engine.frame();
  EXPECT_FALSE(events.pointerOverControl(4));
  EXPECT_TRUE(events.pointerOverControl(5));
}

}  // namespace
