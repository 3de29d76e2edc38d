#pragma once
// Turns the shown canvases into a draw list, and draws simple shapes and text into one for
// screens made in code (the loading screen).

#include <string_view>

#include "platform/ui/text_anchor.h"
#include "platform/ui/ui_draw_list.h"

namespace platform {

class Engine;

// Every shown Canvas of the engine's world, lowest sortingOrder first, laid out on its Screen.
void buildUiDrawList(Engine& engine, UiDrawList& out);

class UiPainter {
 public:
  explicit UiPainter(UiDrawList& list) : list_(list) {}
  // A rectangle in screen pixels, plain or with a picture stretched over it.
  void fillRect(Rect rect, Color color, SharedPicture picture = nullptr);
  // One or more lines of text laid out inside rect; pixelSize is the font size in screen pixels.
  void text(Rect rect, std::string_view utf8, float pixelSize, Color color,
            TextAnchor anchor = TextAnchor::MiddleCenter);

 private:
  UiDrawList& list_;
};

}  // namespace platform
