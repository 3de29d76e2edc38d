#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"

namespace platform {

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectTransform::screenRect() const {
  return screenRect(Screen::currentSize());
}

Rect RectTransform::screenRect(Vec3 screenSize) const {
  Rect screen{0, 0, screenSize.x, screenSize.y};
  // The canvas itself always covers the screen; its own anchors mean nothing.
  if (gameObject().getComponent<Canvas>()) return screen;

  Rect parent = screen;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* rt = t->gameObject().getComponent<RectTransform>()) {
      parent = rt->screenRect(screenSize);
      break;
    }
  const Canvas* canvas = gameObject().getComponentInParent<Canvas>();
  float s = canvas ? canvas->scaleFactor(screenSize) : 1.0f;

  auto axis = [&](float origin, float extent, float aMin, float aMax, float piv, float pos,
                  float delta, float& outMin, float& outSize) {
    float lo = origin + aMin * extent;
    float hi = origin + aMax * extent;
    outSize = hi - lo + delta * s;
    float pivotAt = lo + (hi - lo) * piv + pos * s;
    outMin = pivotAt - piv * outSize;
  };
  Rect r;
  axis(parent.x, parent.width, anchorMin.x, anchorMax.x, pivot.x, anchoredPosition.x, sizeDelta.x,
       r.x, r.width);
  axis(parent.y, parent.height, anchorMin.y, anchorMax.y, pivot.y, anchoredPosition.y, sizeDelta.y,
       r.y, r.height);
  return r;
}

}  // namespace platform
