#pragma once
// A one-line text entry. characterLimit counts characters as UTF-8 code points (0 = no limit);
// whatever goes past it is cut, never in the middle of a character. Code may always set the
// text; typing (appendText, backspace) needs the field interactable and shown. endEdit fires
// onEndEdit; a binding there with no argument of its own is given the text. Drawn with the
// style of a Text on the same object; the placeholder shows, dimmed, while the text is empty.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/control_binding.h"

namespace platform {

class InputField : public Component {
  KESTROVA_COMPONENT(InputField)
 public:
  // Only free text for now; filtered kinds (numbers, e-mail) come with their rules.
  enum class ContentType { Standard };

  ContentType contentType = ContentType::Standard;
  bool interactable = true;
  std::vector<ControlBinding> onEndEdit;
  std::string placeholder = "Enter text...";

  static void reflect(TypeBuilder<InputField>& t);

  std::string text() const { return text_; }
  void setText(std::string text);
  int characterLimit() const { return limit_; }
  // Lowering the limit cuts the text already there.
  void setCharacterLimit(int limit);
  // Characters in the text, in code points.
  size_t length() const;

  void appendText(std::string typed);
  // Removes the last character.
  void backspace();
  void endEdit();
  // Whether typing reaches it now.
  bool live() const { return interactable && isActiveAndEnabled(); }

 private:
  std::string text_;
  int limit_ = 0;
};

}  // namespace platform
