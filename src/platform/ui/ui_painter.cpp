/*
 * Rebuilds the UI draw list from the shown canvases, and gives code without canvases a small
 * painter that appends to a list it does not own. Both end in the same text drawing and the same
 * shared font atlas.
 */
#include "platform/ui/ui_painter.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_font_atlas.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_text_layout.h"
#include "platform/ui/ui_widget_drawing.h"

namespace platform {

void buildUiDrawList(Engine& engine, UiDrawList& out) {
  out.clear();
  const Vec3 screen = Screen::of(engine).size();
  // Without a UiEvents module nothing counts as hovered or focused, and the elements still draw.
  const UiEvents* events = engine.module<UiEvents>();
  UiDrawContext ctx{out,
                    FontAtlas::shared(),
                    engine.module<TextureLibrary>(),
                    events ? events->hoveredObject() : nullptr,
                    events ? events->focusedField() : nullptr,
                    engine.time().realtimeSinceStartup()};
  for (Canvas* canvas : shownCanvases(engine))
    forEachElement(*canvas, screen, ctx.pictures, [&](const UiElement& e) { drawElement(ctx, e); });
}

void UiPainter::fillRect(Rect rect, Color color, SharedPicture picture) {
  if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
  // Screen y grows upwards while v runs from the picture's top row down, so the bottom corners
  // take v = 1.
  UiVertex v[4] = {{rect.x, rect.y, 0, 1, color},
                   {rect.xMax(), rect.y, 1, 1, color},
                   {rect.xMax(), rect.yMax(), 1, 0, color},
                   {rect.x, rect.yMax(), 0, 0, color}};
  list_.addPolygon(v, 4, picture);
}

void UiPainter::text(Rect rect, std::string_view utf8, float pixelSize, Color color,
                     TextAnchor anchor) {
  // The size is rounded to a whole pixel and kept at 1 or more; wrapping is on and bold is off.
  TextStyle style{std::max(1, static_cast<int>(std::lround(pixelSize))), color, anchor, true,
                  false};
  drawText(list_, FontAtlas::shared(), rect, utf8, style);
}

}  // namespace platform
