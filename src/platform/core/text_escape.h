#pragma once
// Text from outside (store values, links, file names, scenario words) made safe to print: bytes
// that are not valid UTF-8, and control characters, become "\xNN". Valid text without control
// characters comes back unchanged.

#include <string>
#include <string_view>

namespace platform {

// Only bytes that are not valid UTF-8 become "\xNN"; the rest is kept as it is. For JSON output,
// which escapes control characters itself.
std::string escapeInvalidUtf8(std::string_view text);

// For the terminal and the log: invalid UTF-8, C0 and C1 control characters, DEL and the line
// and paragraph separators become "\xNN" (per byte).
std::string escapeControls(std::string_view text);

}  // namespace platform
