/*
 * Checks where UI rectangles land on the screen, given anchors, pivot, position and size. An
 * element's anchors are fractions of its parent's rectangle, its size adds to the span between
 * them, and the pivot says which point of the element sits at the anchored position. The canvas at
 * the root supplies the outer rectangle and a scale from reference units to pixels. Rectangles
 * have their origin at the bottom left with y upwards.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

namespace {

void expectRect(Rect r, Rect want) {
  EXPECT_NEAR(r.x, want.x, 1e-3f);
  EXPECT_NEAR(r.y, want.y, 1e-3f);
  EXPECT_NEAR(r.width, want.width, 1e-3f);
  EXPECT_NEAR(r.height, want.height, 1e-3f);
}

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& root = engine.world().createObject("Canvas");
    canvas = &root.addComponent<Canvas>();
    root.addComponent<RectTransform>();
  }
  // Without a parent the element goes directly under the canvas. The layout fields are plain
  // members, written after the component is added and picked up when screenRect is called.
  RectTransform& element(GameObject* parent, Vec3 aMin, Vec3 aMax, Vec3 pivot, Vec3 pos,
                         Vec3 size) {
    auto& o = engine.world().createObject("e", parent ? parent : &canvas->gameObject());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = aMin;
    rt.anchorMax = aMax;
    rt.pivot = pivot;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
  }
  Engine engine;
  Canvas* canvas = nullptr;
};

TEST_F(Layout, SingleElementsOnAReferenceSizedScreen) {
  struct Case {
    const char* why;
    Vec3 aMin, aMax, pivot, pos, size;
    Rect want;
  };
  // Top-right case: the anchor is at (1280, 720), the offset moves it to (1270, 700), and pivot
  // (1, 1) makes that the far corner, so the origin is (1270 - 100, 700 - 50) = (1170, 650).
  // Stretched case: the anchors span 1280x720, so size (-40, -20) leaves 1240x700, centred with
  // margins of 20 and 10.
  const Case cases[] = {
      {"bottom-left corner",
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0},
       {10, 20, 0},
       {100, 50, 0},
       {10, 20, 100, 50}},
      {"top-right corner, offset inwards",
       {1, 1, 0},
       {1, 1, 0},
       {1, 1, 0},
       {-10, -20, 0},
       {100, 50, 0},
       {1170, 650, 100, 50}},
      {"centred",
       {.5f, .5f, 0},
       {.5f, .5f, 0},
       {.5f, .5f, 0},
       {},
       {100, 100, 0},
       {590, 310, 100, 100}},
      {"centre anchor, top-left pivot",
       {.5f, .5f, 0},
       {.5f, .5f, 0},
       {0, 1, 0},
       {},
       {100, 50, 0},
       {640, 310, 100, 50}},
      {"stretched, negative size is a margin",
       {0, 0, 0},
       {1, 1, 0},
       {.5f, .5f, 0},
       {},
       {-40, -20, 0},
       {20, 10, 1240, 700}},
      {"stretched and moved",
       {0, 0, 0},
       {1, 1, 0},
       {.5f, .5f, 0},
       {10, 0, 0},
       {-40, -20, 0},
       {30, 10, 1240, 700}},
      {"bar stretched along the bottom",
       {0, 0, 0},
       {1, 0, 0},
       {.5f, 0, 0},
       {0, 5, 0},
       {-20, 80, 0},
       {10, 5, 1260, 80}},
      {"right half", {.5f, 0, 0}, {1, 1, 0}, {0, 0, 0}, {}, {}, {640, 0, 640, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Every case adds a sibling to the same canvas, so this also relies on siblings not moving one
    // another.
    expectRect(element(nullptr, c.aMin, c.aMax, c.pivot, c.pos, c.size).screenRect(), c.want);
  }
}

TEST_F(Layout, NestedElementsLayOutInsideTheirParentsEvenThroughPlainObjects) {
  auto& panel = element(nullptr, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {-20, -20, 0}, {400, 200, 0});
  // Has no RectTransform of its own, so inner must take panel, the next one up, as its parent
  // rectangle: 400x200 less 20 each way gives 380x180 at (870, 510).
  auto& plain = engine.world().createObject("group", &panel.gameObject());
  auto& inner = element(&plain, {0, 0, 0}, {1, 1, 0}, {.5f, .5f, 0}, {}, {-20, -20, 0});
  auto& dot = element(&inner.gameObject(), {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 5, 0}, {10, 10, 0});
  expectRect(panel.screenRect(), {860, 500, 400, 200});
  expectRect(inner.screenRect(), {870, 510, 380, 180});
  expectRect(dot.screenRect(), {875, 515, 10, 10});
  EXPECT_TRUE(dot.screenRect().contains({880, 520, 0}));
  EXPECT_FALSE(dot.screenRect().contains({886, 520, 0}));
}

TEST_F(Layout, CanvasCoversTheScreenWhateverItsOwnAnchors) {
  auto* own = canvas->gameObject().getComponent<RectTransform>();
  // Anchors and size that would give a tiny box anywhere else; on the canvas's own object they
  // must be ignored.
  own->anchorMin = own->anchorMax = {0.2f, 0.2f, 0};
  own->sizeDelta = {10, 10, 0};
  Screen::of(engine).setSize(800, 600);
  expectRect(own->screenRect(), {0, 0, 800, 600});
}

TEST_F(Layout, ReferencePixelsScaleWithTheScreen) {
  Screen::of(engine).setSize(2560, 1440);
  auto& corner = element(nullptr, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 20, 0}, {100, 50, 0});
  // Margins are taken in reference units before scaling: (1280 - 40) * 2 = 2480 wide, not 2560 -
  // 40.
  auto& stretched = element(nullptr, {0, 0, 0}, {1, 1, 0}, {.5f, .5f, 0}, {}, {-40, -20, 0});
  expectRect(corner.screenRect(), {20, 40, 200, 100});
  expectRect(stretched.screenRect(), {40, 20, 2480, 1400});

  // Changing the flag needs no further call: the next screenRect already uses a scale of 1.
  canvas->scaleWithScreenSize = false;
  expectRect(corner.screenRect(), {10, 20, 100, 50});
}

TEST(CanvasScale, MatchBlendsTheWidthAndHeightRatios) {
  struct Case {
    Vec3 screen;
    float match, want;
  };
  // The blend is geometric, not a plain average. At 1280x1440 the ratios are 1 and 2, and halfway
  // gives sqrt(2) = 1.4142 rather than 1.5; at 2560x360 the ratios 2 and 0.5 cancel out to 1.
  const Case cases[] = {
      {{1280, 720, 0}, 0, 1},  {{2560, 1440, 0}, 0.5f, 2},       {{1280, 1440, 0}, 0, 1},
      {{1280, 1440, 0}, 1, 2}, {{1280, 1440, 0}, 0.5f, 1.4142f}, {{2560, 360, 0}, 0.5f, 1},
      {{1280, 1440, 0}, 7, 2},  // out of range is clamped
  };
  Engine engine;
  auto& c = engine.world().createObject("c").addComponent<Canvas>();
  for (const Case& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFactor(k.screen), k.want, 1e-3f) << k.screen.x << "x" << k.screen.y;
  }
}

TEST(RectTransformWithoutCanvas, LaysOutAgainstTheScreenUnscaled) {
  Engine engine;
  Screen::of(engine).setSize(2560, 1440);
  auto& rt = engine.world().createObject("loose").addComponent<RectTransform>();
  // Anchors and pivot all sit at the bottom-right corner, so the left edge is 2560 - 100 = 2460. A
  // scale of 2 would have given 2360.
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 0, 0};
  rt.sizeDelta = {100, 50, 0};
  expectRect(rt.screenRect(), {2460, 0, 100, 50});
}

}  // namespace
