#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/render/texture_library.h"
#include "platform/ui/ui_layout.h"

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

// The same layout the painter and the pointer events use, so code that reads a rect (a badge
// following a bike) agrees with what is drawn.
Rect RectTransform::screenRect(Vec3 screenSize) const {
  Engine* engine = Engine::currentOrNull();
  return elementScreenRect(gameObject(), screenSize,
                           engine ? engine->module<TextureLibrary>() : nullptr);
}

}  // namespace platform
