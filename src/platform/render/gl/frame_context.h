#pragma once
// What every pass of one frame shares: the camera's matrices and frustum, the light, ambient
// and fog, and the counters of the frame.

#include <cstdint>

#include "platform/core/math.h"
#include "platform/render/gl/gl_math.h"

namespace platform {
class Engine;
}

namespace platform::gl {

class ShaderProgram;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int meshUploads = 0;
  int textureUploads = 0;
};

struct FrameContext {
  Engine* engine = nullptr;
  uint64_t frame = 0;
  float deltaTime = 0;  // game time, so paused effects stand still

  Vec3 cameraPosition;
  Quat cameraRotation;
  float fieldOfView = 60;
  float aspect = 1;
  Mat4 view;
  Mat4 projection;
  Mat4 viewProjection;
  Frustum frustum{Mat4{}};

  Vec3 toLight{0, 1, 0};     // unit, from the surface towards the light
  Vec3 lightColor{1, 1, 1};  // colour times intensity
  Vec3 ambient;
  Vec3 fogColor;
  float fogDensity = 0;  // 0 with fog off

  RenderStats* stats = nullptr;

  void countDraw(int triangles) const {
    ++stats->drawCalls;
    stats->triangles += triangles;
  }
  // The per-frame uniforms every world-space program reads (those it lacks are skipped).
  void applyCommon(ShaderProgram& program) const;
};

inline Vec3 rgb(Color c) {
  return {c.r, c.g, c.b};
}

}  // namespace platform::gl
