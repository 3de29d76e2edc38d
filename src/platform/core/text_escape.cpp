/*
 * Replaces bytes and characters that are not to be printed with \xNN. escape walks the text, asks
 * sequenceAt for the next UTF-8 character and lets a keep test decide on it. The two public
 * functions differ in that test.
 */
#include "platform/core/text_escape.h"

#include <fmt/format.h>

#include <cstdint>

namespace platform {
namespace {

// Length of the valid UTF-8 sequence at text[i] (1 to 4), or 0 when it is not one; `code` gets
// the code point.
size_t sequenceAt(std::string_view text, size_t i, uint32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  size_t length;
  // The smallest code point that needs this length: E0 80 AF decodes to 0x2F, below 0x800, and is
  // refused.
  uint32_t min;
  // C0 and C1 could start overlong forms only, and leads above F4 lie beyond 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
  if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

bool isControl(uint32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) || code == 0x2028 ||
         code == 0x2029;
}

template <class KeepFn>
std::string escape(std::string_view text, KeepFn keep) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = sequenceAt(text, i, code);
    if (length > 0 && keep(code)) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    // An invalid byte is escaped alone, so decoding starts again at the next byte. A refused
    // character goes as a whole: U+0085 is C2 85 and becomes \xC2\x85.
    const size_t bytes = length > 0 ? length : 1;
    for (size_t k = 0; k < bytes; ++k) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i + k]));
    }
    i += bytes;
  }
  return out;
}

}  // namespace

std::string escapeInvalidUtf8(std::string_view text) {
  return escape(text, [](uint32_t) { return true; });
}

std::string escapeControls(std::string_view text) {
  return escape(text, [](uint32_t code) { return !isControl(code); });
}

}  // namespace platform
