#pragma once
// On-screen text (drawn by the front end; state only here). fontSize is in reference pixels.
// The text wraps at spaces inside its rect (wrap), sits at one of nine anchors (alignment), and
// with bestFit takes the largest size from minSize to maxSize at which it fits its rect. A
// shadowColor with alpha draws a copy 2 reference pixels down and right first, so light text
// reads over a bright sky.

#include <string>

#include "platform/core/component.h"
#include "platform/ui/text_anchor.h"

namespace platform {

class Text : public Component {
  KESTROVA_COMPONENT(Text)
 public:
  std::string text;
  Color color = Color::white();
  int fontSize = 24;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  bool bold = false;
  Color shadowColor = Color::clear();

  static void reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("bestFit", &Text::bestFit)
        .field("minSize", &Text::minSize)
        .field("maxSize", &Text::maxSize)
        .field("bold", &Text::bold)
        .field("shadowColor", &Text::shadowColor);
  }
};

}  // namespace platform
