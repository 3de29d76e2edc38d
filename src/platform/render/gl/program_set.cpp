/*
 * Builds the shader variants from a few shared sources by prepending defines, and stores them in
 * the slots that world() computes from its flags.
 */
#include "platform/render/gl/program_set.h"

#include <string>

#include "platform/render/gl/shaders.h"

namespace platform::gl {

ProgramSet::ProgramSet() {
  // Bit 0 is LIT, bit 1 TEXTURED and bit 2 CUTOFF, the packing world() also uses, so the two must
  // change together: i = 5 is lit with cutoff. The masked index leaves out the textured bit, so i
  // = 2, 3, 6, 7 fill slots 0 to 3.
  for (int i = 0; i < 8; ++i) {
    std::string defines, name = "world";
    if (i & 1) defines += "#define LIT\n", name += " lit";
    if (i & 2) defines += "#define TEXTURED\n", name += " textured";
    if (i & 4) defines += "#define CUTOFF\n", name += " cutoff";
    world_[i] = std::make_unique<ShaderProgram>(name, shaders::kWorldVertex,
                                                shaders::kWorldFragment, defines);
    // Masked programs are always textured (white when there is no main picture).
    if (i & 2)
      masked_[(i & 1) | ((i & 4) ? 2 : 0)] =
          std::make_unique<ShaderProgram>(name + " masked", shaders::kWorldVertex,
                                          shaders::kWorldFragment, defines + "#define MASKED\n");
  }
  sky_ = std::make_unique<ShaderProgram>("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  quad_ = std::make_unique<ShaderProgram>("quad", shaders::kQuadVertex, shaders::kQuadFragment);
  // Same sources as quad_; SOFT replaces the texture sample with a computed spot.
  softQuad_ = std::make_unique<ShaderProgram>("soft quad", shaders::kQuadVertex,
                                              shaders::kQuadFragment, "#define SOFT\n");
  ui_ = std::make_unique<ShaderProgram>("ui", shaders::kUiVertex, shaders::kUiFragment);
}

}  // namespace platform::gl
