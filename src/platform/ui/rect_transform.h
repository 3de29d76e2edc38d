#pragma once
// Where a UI element sits inside its parent element: anchors as fractions of the parent's rect,
// a pivot as a fraction of its own rect, and an offset and size change in reference pixels.
// All of them are Vec3 using x and y; z is ignored.

#include "platform/core/component.h"

namespace platform {

// Screen pixels from the bottom-left corner, y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec3 center() const { return {x + width / 2, y + height / 2, 0}; }
  // Edges count as inside.
  bool contains(Vec3 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
};

class RectTransform : public Component {
  KESTROVA_COMPONENT(RectTransform)
 public:
  Vec3 anchorMin{0.5f, 0.5f, 0};
  Vec3 anchorMax{0.5f, 0.5f, 0};
  Vec3 pivot{0.5f, 0.5f, 0};
  // From the anchor reference point (the anchors' box at the pivot fraction) to the pivot.
  Vec3 anchoredPosition;
  // Size minus the anchors' box size: the plain size when both anchors meet, negative margins
  // when they stretch.
  Vec3 sizeDelta{100, 100, 0};

  static void reflect(TypeBuilder<RectTransform>& t);

  // Laid out through the parent elements up to the canvas, on the running engine's screen
  // (the rules are in ui_layout.h).
  Rect screenRect() const;
  Rect screenRect(Vec3 screenSize) const;
};

}  // namespace platform
