/*
 * Hands one shader program the frame's shared camera, light, ambient and fog values, so that
 * programs given the same context agree.
 */
#include "platform/render/gl/frame_context.h"

#include "platform/render/gl/shader_program.h"

namespace platform::gl {

void FrameContext::applyCommon(ShaderProgram& p) const {
  p.set("uViewProj", viewProjection);
  p.set("uCameraPos", cameraPosition);
  p.set("uToLight", toLight);
  p.set("uLightColor", lightColor);
  p.set("uAmbient", ambient);
  p.set("uFogDensity", fogDensity);
  p.set("uFogColor", fogColor);
}

}  // namespace platform::gl
