#pragma once
// Start-up checks of the current GL context and error reporting.

#include <string>

namespace platform::gl {

// Throws std::runtime_error with a one-line reason unless a desktop OpenGL 3.3+ context is
// current on this thread.
void requireContext();
// Every pending glGetError code by name, space separated; "" when none.
std::string drainErrors();

}  // namespace platform::gl
