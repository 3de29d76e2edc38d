/*
 * Holds the GLSL text that ShaderProgram compiles after adding the version line and defines.
 * Attribute names must match those bound to slots there, and each vertex stage's outputs must
 * match its fragment stage's inputs in name and type. Uniforms are found by string at run time, so
 * one renamed only here is silently no longer set.
 */
#include "platform/render/gl/shaders.h"

namespace platform::gl::shaders {

const char* const kWorldVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uFogDensity;
out vec4 vColor;
out vec2 vUv;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vec4 c = uColor * aColor;
#ifdef LIT
  vec3 n = normalize(mat3(uNormalMatrix) * aNormal);
  c.rgb *= uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
#endif
  vColor = c;
  vUv = aUv;
  float d = uFogDensity * distance(world.xyz, uCameraPos);
  vFog = exp(-d * d);
}
)";

// The mask multiplies alpha before the cutoff test, so masked-out parts can be discarded by it.
// Emission is added after lighting but before fog, so distant glow fades too.
const char* const kWorldFragment = R"(
in vec4 vColor;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uEmission;
uniform vec3 uFogColor;
uniform float uCutoff;
#ifdef MASKED
uniform sampler2D uAlphaMap;
uniform vec3 uAlphaOffset;
uniform float uProgress;
#endif
out vec4 fragColor;
void main() {
#ifdef MASKED
  if (vUv.x > uProgress) discard;
#endif
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
#endif
#ifdef MASKED
  c.a *= texture(uAlphaMap, vUv + uAlphaOffset.xy).a;
#endif
#ifdef CUTOFF
  if (c.a < uCutoff) discard;
#endif
  c.rgb = mix(uFogColor, c.rgb + uEmission, vFog);
  fragColor = c;
}
)";

// The square root makes colour change fastest near the horizon: height 0.25 is already halfway to
// the zenith. Below the horizon it darkens by up to a quarter, reached at -0.25. Writing w as z
// gives depth 1 after the divide, which is why SkyPass draws with GL_LEQUAL.
const char* const kSkyVertex = R"(
in vec3 aPosition;
uniform mat4 uViewRotationProj;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uFogAmount;
out vec3 vColor;
void main() {
  vec3 d = aPosition;
  vec3 c = mix(uHorizon, uZenith, sqrt(clamp(d.y, 0.0, 1.0)));
  c *= 1.0 - 0.25 * clamp(-d.y * 4.0, 0.0, 1.0);
  c += uSunColor * 0.3 * pow(max(dot(d, uSunDir), 0.0), 8.0);
  c = mix(c, uFogColor, uFogAmount * (1.0 - smoothstep(0.0, 0.2, d.y)));
  vColor = c;
  // At the far plane whatever the clip distances.
  gl_Position = (uViewRotationProj * vec4(d, 1.0)).xyww;
}
)";

const char* const kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor, 1.0);
}
)";

// Positions are already in world space, so there is no model matrix.
const char* const kQuadVertex = R"(
in vec3 aPosition;
in vec4 aColor;
in vec2 aUv;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uFogDensity;
out vec4 vColor;
out vec2 vUv;
out float vFog;
void main() {
  gl_Position = uViewProj * vec4(aPosition, 1.0);
  vColor = aColor;
  vUv = aUv;
  float d = uFogDensity * distance(aPosition, uCameraPos);
  vFog = exp(-d * d);
}
)";

// For SOFT, dot(q, q) is the squared distance from the centre: full alpha out to a radius of about
// 0.55, half at 0.65 squared, and none from 1 on, so the quad's corners are discarded.
const char* const kQuadFragment = R"(
in vec4 vColor;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
#ifdef SOFT
  vec2 q = vUv * 2.0 - 1.0;
  vec4 c = vColor * vec4(1.0, 1.0, 1.0, 1.0 - smoothstep(0.3, 1.0, dot(q, q)));
#else
  vec4 c = vColor * texture(uTexture, vUv);
#endif
  if (c.a <= 0.004) discard;
  c.rgb = mix(uFogColor, c.rgb, vFog);
  fragColor = c;
}
)";

// Maps pixels to clip space: x = 200 on an 800-wide screen gives -0.5. y is not flipped, so 0 is
// the bottom edge.
const char* const kUiVertex = R"(
in vec2 aPosition;
in vec4 aColor;
in vec2 aUv;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUv;
void main() {
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vColor = aColor;
  vUv = aUv;
}
)";

// With uAlphaOnly the red channel serves as coverage and the colour comes from the vertex alone.
const char* const kUiFragment = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uAlphaOnly;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = vColor * (uAlphaOnly != 0 ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
)";

}  // namespace platform::gl::shaders
