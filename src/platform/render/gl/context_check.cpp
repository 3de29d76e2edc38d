/*
 * Checks that the current thread has a usable GL context and turns pending GL errors into readable
 * text. Both work on whatever context is current and keep no state.
 */
#include "platform/render/gl/context_check.h"

#include <epoxy/gl.h>

#include <stdexcept>

#include <fmt/format.h>

namespace platform::gl {

namespace {
// Turns a null answer into an empty string, so the message formatting never receives a null
// pointer.
const char* text(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

const char* errorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "GL error";
  }
}
}  // namespace

void requireContext() {
  // Without a current context glGetString answers null.
  if (!glGetString(GL_VERSION))
    throw std::runtime_error("OpenGL: no context is current on this thread");
  // The version comes as ten times major plus minor, so 3.3 is 33. An ES context is refused
  // whatever its number.
  const int version = epoxy_gl_version();
  if (!epoxy_is_desktop_gl() || version < 33)
    throw std::runtime_error(fmt::format("OpenGL 3.3 is needed, the context offers \"{}\" on {}",
                                         text(GL_VERSION), text(GL_RENDERER)));
}

// One glGetError call reports and clears one code, hence the loop.
std::string drainErrors() {
  std::string out;
  // A lost context can report the same error forever: stop after a handful.
  for (int i = 0; i < 32; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    if (!out.empty()) out += ' ';
    out += errorName(e);
  }
  return out;
}

}  // namespace platform::gl
