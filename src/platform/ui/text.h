#pragma once
// A line of on-screen text (drawn by the front end; state only here).

#include <string>

#include "platform/core/component.h"

namespace platform {

class Text : public Component {
  KESTROVA_COMPONENT(Text)
 public:
  std::string text;
  Color color = Color::white();
  int fontSize = 24;

  static void reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::fontSize);
  }
};

}  // namespace platform
