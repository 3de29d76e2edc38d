#pragma once
// The meshes of the world: every shown MeshRenderer whose box is in view, with its MeshFilter
// mesh and its slot-0 material. Opaque ones are drawn first, front to back by the far side of
// their boxes (uniforms are set only when the material changes); transparent ones later, back
// to front with no depth write, then additive ones.
//
// A material's "_AlphaMap" texture (on texture unit 1) multiplies the fragment's alpha, sampled
// at the mesh uv plus the property's texture offset; float "_Progress" p draws only where the
// mesh's u is at most p (a bar filling from u = 0). Both come before the "_Cutoff" test.

#include <epoxy/gl.h>

#include <vector>

#include "platform/render/gl/frame_context.h"
#include "platform/render/material.h"

namespace platform::gl {

class MeshCache;
class ProgramSet;
class ShaderProgram;
class TextureCache;
struct GpuMesh;

enum class Blend { Opaque, Alpha, Additive };

// How the renderer reads a material (the shader name, colour alpha, "_Cutoff", and whether it
// has an "_AlphaMap" texture or a "_Progress" fill).
struct MaterialLook {
  bool lit = true;
  Blend blend = Blend::Opaque;
  bool cutoff = false;
  bool masked = false;
  static MaterialLook of(const Material& m);
};

class WorldPass {
 public:
  WorldPass(ProgramSet& programs, MeshCache& meshes, TextureCache& textures)
      : programs_(programs), meshes_(meshes), textures_(textures) {}

  // Finds, culls and sorts this frame's renderers.
  void collect(const FrameContext& ctx);
  void drawOpaque(const FrameContext& ctx);
  void drawBlended(const FrameContext& ctx);

 private:
  struct Item {
    const GpuMesh* mesh;
    const Material* material;
    ShaderProgram* program;
    GLuint texture;
    GLuint alphaMap;  // 0 unless masked
    Blend blend;
    bool mirrored;  // an odd number of negative scales turns the winding around
    float distance;
    float reach;  // to the far side of its box
    Mat4 model;
    Mat4 normalMatrix;
  };
  void drawItems(const FrameContext& ctx, const std::vector<Item>& items);

  ProgramSet& programs_;
  MeshCache& meshes_;
  TextureCache& textures_;
  std::vector<Item> opaque_, blended_;
};

}  // namespace platform::gl
