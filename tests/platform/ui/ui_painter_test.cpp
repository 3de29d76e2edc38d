/*
 * Builds small canvases, turns them into a draw list and compares the geometry, texture
 * coordinates, colours and command order with values worked out by hand. At 1280x720 one reference
 * unit is one pixel; other screen sizes scale the canvas. The y axis points up, so an element
 * anchored at {0, 0} sits at the bottom left. Most tests add a picture of their own and find an
 * element's triangles by it. Text tests use the font atlas shared by the whole process, so a test
 * that changes its fonts must put them back.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_font_atlas.h"
#include "ui_fixture.h"

using namespace platform;
using testing_support::Box;

namespace {

class Painter : public testing_support::UiFixture {};

TEST_F(Painter, TextDrawsInsideItsRectAtEveryAlignment) {
  auto& o = element("label", {0.5f, 0.5f, 0}, {100, 50, 0}, {300, 120, 0});
  auto& text = o.addComponent<Text>();
  text.text = "Kestrova 123";
  text.fontSize = 28;
  // The label's size and place stay the same throughout, so one rect serves all nine alignments.
  const Rect r = o.getComponent<RectTransform>()->screenRect();
  for (int a = 0; a < 9; ++a) {
    SCOPED_TRACE(a);
    // The nine anchors are numbered row by row from the top left, which is what the column and row
    // below rely on: 5 gives column 2, row 1, the right side at middle height.
    text.alignment = static_cast<TextAnchor>(a);
    draw();
    const Box b = glyphBox();
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, r.x);
    EXPECT_LE(b.x1, r.xMax());
    EXPECT_GE(b.y0, r.y);
    EXPECT_LE(b.y1, r.yMax());
    // The anchor's side of the rect is where the text sits.
    const int column = a % 3, row = a / 3;
    if (column == 0) {
      EXPECT_LT(b.x0 - r.x, 4);
    } else if (column == 2) {
      EXPECT_LT(r.xMax() - b.x1, 4);
    } else {
      EXPECT_NEAR((b.x0 + b.x1) / 2, r.center().x, 3);
    }
    // The middle row has no check of its own beyond staying inside the rect.
    if (row == 0) {
      EXPECT_LT(r.yMax() - b.y1, 10);
    } else if (row == 2) {
      EXPECT_LT(b.y0 - r.y, 10);
    }
    // Every glyph command must use the atlas's current picture; one that held another picture
    // would draw its letters from the wrong pixels.
    for (const auto& c : list.commands)
      EXPECT_TRUE(!c.alphaOnly || c.picture == FontAtlas::shared().picture());
  }
}

TEST_F(Painter, GlyphsLandOnWholePixelsAtBothScreenSizes) {
  auto& o = element("label", {0.5f, 0.5f, 0}, {}, {400, 60, 0});
  o.addComponent<Text>().text = "Lap 1 / 3";
  // The second size scales the canvas by a fraction, so glyph corners do not land on whole pixels
  // by themselves and have to be rounded.
  for (Vec3 screen : {Vec3{1280, 720, 0}, Vec3{800, 600, 0}}) {
    Screen::of(engine).setSize(screen.x, screen.y);
    draw();
    ASSERT_FALSE(glyphBox().empty());
    for (const auto& v : list.vertices) {
      EXPECT_FLOAT_EQ(v.x, std::round(v.x));
      EXPECT_FLOAT_EQ(v.y, std::round(v.y));
    }
  }
}

TEST_F(Painter, LongTextWrapsInsideItsWidthAndBestFitShrinksIt) {
  auto& o = element("note", {0.5f, 0.5f, 0}, {}, {200, 100, 0});
  auto& text = o.addComponent<Text>();
  text.text = "Finish in the top three and collect all five checkpoints to win";
  text.fontSize = 20;
  const Rect r = o.getComponent<RectTransform>()->screenRect();
  draw();
  Box wrapped = glyphBox();
  EXPECT_GE(wrapped.x0, r.x);
  EXPECT_LE(wrapped.x1, r.xMax());
  // 40 is twice the font size, more than the letters of a single line can span.
  EXPECT_GT(wrapped.y1 - wrapped.y0, 40);  // more than one line

  text.wrap = false;
  draw();
  EXPECT_GT(glyphBox().x1 - glyphBox().x0, r.width);  // one long line runs out

  text.wrap = true;
  // At size 60 the sentence would need far more than the 100 units of height, so it passes only if
  // a smaller size between minSize and maxSize is chosen. The height checks allow one pixel for
  // rounding.
  text.fontSize = 60;
  text.bestFit = true;
  text.minSize = 8;
  text.maxSize = 60;
  draw();
  const Box fitted = glyphBox();
  EXPECT_GE(fitted.y0, r.y - 1);
  EXPECT_LE(fitted.y1, r.yMax() + 1);
  EXPECT_LE(fitted.x1, r.xMax());
}

TEST_F(Painter, WithoutAFontFileTextsAreSkippedWithOneLogLine) {
  FontAtlas& font = FontAtlas::shared();
  // This changes the atlas that other tests in the process also use, and the last line restores
  // it. Keep the checks in between non-fatal: a failed ASSERT would return early and leave later
  // tests without a font.
  font.useFonts("/nonexistent/font.ttf", "/nonexistent/bold.ttf");
  auto& o = element("label", {0.5f, 0.5f, 0}, {}, {300, 60, 0});
  o.addComponent<Text>().text = "No font";
  o.addComponent<Image>();
  LogCapture log;
  // Two draws must give one log line in all, so the failure is remembered rather than reported on
  // each draw.
  draw();
  draw();
  EXPECT_EQ(log.count("cannot be read"), 1u);
  EXPECT_TRUE(glyphBox().empty());
  EXPECT_FALSE(list.empty());  // the image still draws
  font.useFonts(FontAtlas::kRegularFont, FontAtlas::kBoldFont);
}

TEST_F(Painter, FillAmountKeepsThePartOfTheImageItsMethodAndOriginSay) {
  SharedPicture solid = addPicture("solid", 8, 8);
  // The full image covers 100..300 by 100..200, an area of 20000, from which the expected boxes
  // and areas follow.
  auto& o = element("gauge", {0, 0, 0}, {100, 100, 0}, {200, 100, 0});
  auto& image = o.addComponent<Image>();
  image.sprite = "solid";
  using M = Image::FillMethod;
  struct Case {
    M method;
    int origin;
    float fill;
    float x0, y0, x1, y1;  // the box covered
    float area;
  };
  // Origin 0 starts at the left, bottom or top, and origin 1 at the opposite side. A quarter turn
  // clockwise from the top keeps the upper right quarter: 200..300 by 150..200, 100 * 50 = 5000.
  // The area is checked as well because a wrongly cut shape can still have the right box.
  const Case cases[] = {
      {M::Horizontal, 0, 0.5f, 100, 100, 200, 200, 10000},
      {M::Horizontal, 1, 0.5f, 200, 100, 300, 200, 10000},
      {M::Horizontal, 0, 0.25f, 100, 100, 150, 200, 5000},
      {M::Vertical, 0, 0.5f, 100, 100, 300, 150, 10000},
      {M::Vertical, 1, 0.5f, 100, 150, 300, 200, 10000},
      {M::Radial360, 0, 0.5f, 200, 100, 300, 200, 10000},  // clockwise from the top: right half
      {M::Radial360, 1, 0.5f, 100, 100, 200, 200, 10000},  // from the bottom: left half
      {M::Radial360, 0, 0.25f, 200, 150, 300, 200, 5000},
      {M::Radial360, 0, 1.0f, 100, 100, 300, 200, 20000},
      {M::Horizontal, 0, 1.5f, 100, 100, 300, 200, 20000},  // clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.method) << " origin " << c.origin << " fill " << c.fill);
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillAmount = c.fill;
    draw();
    const Box b = boxOf(solid);
    EXPECT_NEAR(b.x0, c.x0, 0.01f);
    EXPECT_NEAR(b.y0, c.y0, 0.01f);
    EXPECT_NEAR(b.x1, c.x1, 0.01f);
    EXPECT_NEAR(b.y1, c.y1, 0.01f);
    EXPECT_NEAR(areaOf(solid), c.area, 1);
  }
  // Nothing is drawn at zero, so there is no box to compare and the case stays out of the table.
  image.fillAmount = 0;
  draw();
  EXPECT_TRUE(list.empty());
}

TEST_F(Painter, HorizontalFillUvsFollowTheKeptPart) {
  SharedPicture solid = addPicture("solid", 8, 8);
  auto& image = element("bar", {0, 0, 0}, {}, {200, 20, 0}).addComponent<Image>();
  image.sprite = "solid";
  image.fillAmount = 0.5f;
  draw();
  // Half a fill must show the left half of the picture, with u ending at 0.5. If u still reached
  // 1, the whole picture would be squeezed into the shorter bar.
  float maxU = 0;
  for (const auto& v : list.vertices) maxU = std::max(maxU, v.u);
  EXPECT_FLOAT_EQ(maxU, 0.5f);
}

TEST_F(Painter, BorderedPicturesDrawAsNineSlicesWithFixedCorners) {
  SharedPicture panel = addPicture("panel", 64, 64, 16);
  auto& image = element("panel", {0, 0, 0}, {}, {400, 200, 0}).addComponent<Image>();
  image.sprite = "panel";
  for (Vec3 screen : {Vec3{1280, 720, 0}, Vec3{640, 360, 0}}) {
    Screen::of(engine).setSize(screen.x, screen.y);
    // The canvas scale: 1 on the first screen and 0.5 on the second, where the 16 pixel border is
    // drawn 8 pixels wide.
    const float s = screen.x / 1280;
    draw();
    ASSERT_EQ(list.commands.size(), 1u);
    // Nine rectangles of two triangles each give 54 indices, all in a single command.
    EXPECT_EQ(list.commands[0].indexCount, 9u * 6u);
    // The bottom-left corner slice keeps the picture's 16 border pixels, scaled with the canvas.
    const auto& v = list.vertices;
    // These checks rely on the order of the first slice's corners: vertex 1 lies to the right of
    // vertex 0, and vertex 2 above vertex 1. The u of 0.25 is 16 / 64 and does not depend on the
    // screen.
    EXPECT_NEAR(v[1].x - v[0].x, 16 * s, 1e-3f);
    EXPECT_NEAR(v[1].u, 0.25f, 1e-6f);
    EXPECT_NEAR(v[2].y - v[1].y, 16 * s, 1e-3f);
  }
}

TEST_F(Painter, AnchoredElementsFollowTheScreen) {
  SharedPicture solid = addPicture("solid", 4, 4);
  // Anchor and pivot are the top right corner, so the element's own corner lies 20 in from the
  // screen's. At scale 1 it spans 1180..1260 across and 620..700 up.
  auto& corner = element("pause", {1, 1, 0}, {-20, -20, 0}, {80, 80, 0});
  corner.addComponent<Image>().sprite = "solid";
  // At 0.5 the width ratio, 800 / 1280 = 0.625, and the height ratio, 600 / 720 = 0.8333, count
  // equally. The expected numbers below hold only for this setting.
  canvas->matchWidthOrHeight = 0.5f;
  struct Case {
    Vec3 screen;
    float x0, y0, size;
  };
  // 800x600 scales by sqrt(0.625 * 0.8333) = 0.7217.
  const Case cases[] = {{{1280, 720, 0}, 1180, 620, 80},
                        {{800, 600, 0}, 800 - 100 * 0.72169f, 600 - 100 * 0.72169f, 80 * 0.72169f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.x);
    Screen::of(engine).setSize(c.screen.x, c.screen.y);
    draw();
    const Box b = boxOf(solid);
    EXPECT_NEAR(b.x0, c.x0, 0.01f);
    EXPECT_NEAR(b.y0, c.y0, 0.01f);
    EXPECT_NEAR(b.x1 - b.x0, c.size, 0.01f);
    EXPECT_NEAR(b.y1 - b.y0, c.size, 0.01f);
  }
}

TEST_F(Painter, ElementsWithoutRectTransformSitByPositionFromTheParentsCentre) {
  // No rect gives the icon a size, so the 60x40 pixels of the picture do; changing them changes
  // the expected box.
  SharedPicture badge = addPicture("badge", 60, 40);
  auto& group = engine.world().createObject("group", &canvas->gameObject());
  group.transform().setLocalPosition({-300, 200, 0});
  auto& icon = engine.world().createObject("icon", &group);
  icon.transform().setLocalPosition({40, 0, 0});
  icon.addComponent<Image>().sprite = "badge";
  Screen::of(engine).setSize(640, 360);  // half the reference size
  draw();
  const Box b = boxOf(badge);
  // Centre (320 + (-300 + 40) / 2, 180 + 200 / 2), sized by the picture at half scale.
  EXPECT_NEAR(b.x0, 190 - 15, 0.01f);
  EXPECT_NEAR(b.y0, 280 - 10, 0.01f);
  EXPECT_NEAR(b.x1 - b.x0, 30, 0.01f);
  EXPECT_NEAR(b.y1 - b.y0, 20, 0.01f);
}

TEST_F(Painter, TurnedElementsRotateAboutTheirPivot) {
  SharedPicture needle = addPicture("needle", 4, 4);
  auto& o = element("needle", {0.5f, 0.5f, 0}, {}, {100, 20, 0});
  o.addComponent<Image>().sprite = "needle";
  // A quarter turn swaps the sides, so 100x20 becomes 20 wide and 100 high. The pivot is the
  // element's middle, which therefore stays at 640.
  o.transform().setLocalRotation(Quat::euler(0, 0, 90));
  draw();
  const Box b = boxOf(needle);
  EXPECT_NEAR(b.x1 - b.x0, 20, 0.01f);
  EXPECT_NEAR(b.y1 - b.y0, 100, 0.01f);
  EXPECT_NEAR((b.x0 + b.x1) / 2, 640, 0.01f);
}

TEST_F(Painter, CanvasesDrawInSortingOrderAndChildrenAfterParents) {
  SharedPicture low = addPicture("low", 4, 4), high = addPicture("high", 4, 4),
                child = addPicture("child", 4, 4);
  // This canvas and its element are created before the elements of the main canvas, so drawing in
  // order of creation would put "high" first.
  Canvas& top = makeCanvas("Top", 5);
  element("h", {0.5f, 0.5f, 0}, {}, {10, 10, 0}, &top.gameObject()).addComponent<Image>().sprite =
      "high";
  auto& parent = element("l", {0.5f, 0.5f, 0}, {}, {10, 10, 0});
  parent.addComponent<Image>().sprite = "low";
  element("c", {0.5f, 0.5f, 0}, {}, {5, 5, 0}, &parent).addComponent<Image>().sprite = "child";
  // Its order of 9 would put it last, and a fourth command would appear if the inactive canvas
  // were drawn.
  Canvas& hidden = makeCanvas("Hidden", 9);
  element("x", {0.5f, 0.5f, 0}, {}, {10, 10, 0}, &hidden.gameObject())
      .addComponent<Image>()
      .sprite = "high";
  hidden.gameObject().setActive(false);
  draw();
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].picture, low);
  EXPECT_EQ(list.commands[1].picture, child);
  EXPECT_EQ(list.commands[2].picture, high);
}

TEST_F(Painter, ButtonsTintTheirImageByState) {
  addPicture("solid", 4, 4);
  Button& b = button("go", {}, {100, 60, 0});
  b.gameObject().getComponent<Image>()->color = {1, 0.5f, 0, 1};
  SharedPicture solid = TextureLibrary::of(engine).find("solid");
  // The expected colour is the state's tint multiplied by the image's own colour, channel by
  // channel: red and alpha are kept, green is halved and blue becomes 0.
  auto multiplyFor = [](Color t) { return Color{t.r, t.g * 0.5f, 0, t.a}; };
  struct Case {
    const char* state;
    bool interactable, pressed;
    Color want;
  };
  const Case cases[] = {
      {"normal", true, false, multiplyFor(b.normalColor)},
      {"pressed", true, true, multiplyFor(b.pressedColor)},
      {"disabled", false, false, multiplyFor(b.disabledColor)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    b.interactable = c.interactable;
    // Presses the button directly, so no pointer event or frame is needed. The release at the end
    // of the loop keeps the press from carrying over into the next row.
    if (c.pressed) b.pointerDown();
    draw();
    EXPECT_EQ(colorOf(solid), c.want);
    b.pointerUp();
  }
}

TEST_F(Painter, ASliderWithoutItsOwnPartsDrawsTrackFillAndHandle) {
  // The slider is never given these pictures. They are found by name, so the three names must stay
  // the ones the painter looks for.
  SharedPicture track = addPicture("slider-track", 8, 8), fill = addPicture("slider-fill", 8, 8),
                handle = addPicture("slider-handle", 8, 8);
  auto& o = element("nitro", {0, 0, 0}, {100, 100, 0}, {200, 20, 0});
  auto& slider = o.addComponent<Slider>();
  // Runs the slider's creation, after which writes to its value apply at once.
  engine.frame();
  slider.setMaxValue(4);
  slider.setValue(1);
  using D = Slider::Direction;
  struct Case {
    D direction;
    float x0, y0, x1, y1;  // the fill
  };
  // Value 1 of 0..4 fills a quarter of the track. Across, that is 50 of 200, so 100..150 from the
  // left or 250..300 from the right; upright, it is 5 of 20.
  const Case cases[] = {{D::LeftToRight, 100, 100, 150, 120},
                        {D::RightToLeft, 250, 100, 300, 120},
                        {D::BottomToTop, 100, 100, 300, 105},
                        {D::TopToBottom, 100, 115, 300, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    slider.direction = c.direction;
    draw();
    // The track keeps its full area of 4000 in every direction, as the fill is drawn in addition
    // to it and takes nothing away.
    EXPECT_NEAR(areaOf(track), 200 * 20, 1);
    const Box b = boxOf(fill);
    EXPECT_NEAR(b.x0, c.x0, 0.01f);
    EXPECT_NEAR(b.y0, c.y0, 0.01f);
    EXPECT_NEAR(b.x1, c.x1, 0.01f);
    EXPECT_NEAR(b.y1, c.y1, 0.01f);
    EXPECT_FALSE(boxOf(handle).empty());
  }
  // A gauge the player cannot drag shows no handle.
  slider.interactable = false;
  draw();
  EXPECT_TRUE(boxOf(handle).empty());
}

}  // namespace
