/*
 * Holds UTF-8 text and edits it by whole code points, so no character is cut in half. Typing goes
 * through setText(), which applies the limit; typing, backspace and ending the edit need a live
 * field, setting the text does not.
 */
#include "platform/ui/input_field.h"

namespace platform {

namespace {
// UTF-8 bytes after a character's first look like 10xxxxxx: 0xA9 passes, 0x41 does not.
bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Stray continuation bytes (bad input) stay with the character before them, so counting and
// cutting agree.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (!isContinuation(static_cast<unsigned char>(s[i])) || i == 0) ++n;
  return n;
}

// Byte length of the first `count` code points.
size_t prefixBytes(const std::string& s, size_t count) {
  // "aéb" with count 2 gives 3: one byte for a, two for é.
  size_t i = 0;
  for (size_t seen = 0; i < s.size() && seen < count; ++seen) {
    ++i;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
  }
  return i;
}
}  // namespace

void InputField::reflect(TypeBuilder<InputField>& t) {
  t.property("text", &InputField::text, &InputField::setText)
      .property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
      .field("contentType", &InputField::contentType)
      .field("interactable", &InputField::interactable)
      .field("onEndEdit", &InputField::onEndEdit)
      .field("placeholder", &InputField::placeholder)
      .op("setText", &InputField::setText)
      .op("appendText", &InputField::appendText)
      .op("backspace", &InputField::backspace)
      .op("endEdit", &InputField::endEdit);
}

void InputField::setText(std::string text) {
  if (limit_ > 0) text.resize(prefixBytes(text, static_cast<size_t>(limit_)));
  text_ = std::move(text);
}

void InputField::setCharacterLimit(int limit) {
  limit_ = limit < 0 ? 0 : limit;
  // Cuts text already held to the new limit.
  setText(text_);
}

size_t InputField::length() const {
  return codePoints(text_);
}

void InputField::appendText(std::string typed) {
  if (live()) setText(text_ + typed);
}

void InputField::backspace() {
  if (!live() || text_.empty()) return;
  size_t n = codePoints(text_);
  // The first byte always counts, so n is at least 1 here and n - 1 cannot wrap.
  text_.resize(prefixBytes(text_, n - 1));
}

void InputField::endEdit() {
  if (!live()) return;
  // Filled in on a copy; otherwise the first text sent would stay in onEndEdit and be sent again
  // next time.
  std::vector<ControlBinding> bindings = onEndEdit;
  for (auto& b : bindings)
    if (b.argument.isNull()) b.argument = text_;
  fireAll(bindings);
}

}  // namespace platform
