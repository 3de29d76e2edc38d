#include "platform/ui/ui_painter.h"

// Placeholder until the UI backend lands: draws nothing.
namespace platform {

void buildUiDrawList(Engine&, UiDrawList& out) {
  out.clear();
}

void UiPainter::fillRect(Rect, Color, SharedPicture) {}
void UiPainter::text(Rect, std::string_view, float, Color, TextAnchor) {}

}  // namespace platform
