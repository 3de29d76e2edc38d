#pragma once
// Every program the renderer uses, compiled and linked up front so that a driver that cannot
// build one fails at start-up (std::runtime_error) and never mid-race.

#include <array>
#include <memory>

#include "platform/render/gl/shader_program.h"

namespace platform::gl {

class ProgramSet {
 public:
  ProgramSet();

  // `masked`: with an alpha map and a fill threshold (always textured).
  ShaderProgram& world(bool lit, bool textured, bool cutoff, bool masked = false) {
    if (masked) return *masked_[(lit ? 1 : 0) | (cutoff ? 2 : 0)];
    return *world_[(lit ? 1 : 0) | (textured ? 2 : 0) | (cutoff ? 4 : 0)];
  }
  ShaderProgram& sky() { return *sky_; }
  // Textured quads (sprites) and soft round spots (particles, blob shadows).
  ShaderProgram& quad() { return *quad_; }
  ShaderProgram& softQuad() { return *softQuad_; }
  ShaderProgram& ui() { return *ui_; }

 private:
  std::array<std::unique_ptr<ShaderProgram>, 8> world_;
  std::array<std::unique_ptr<ShaderProgram>, 4> masked_;
  std::unique_ptr<ShaderProgram> sky_, quad_, softQuad_, ui_;
};

}  // namespace platform::gl
