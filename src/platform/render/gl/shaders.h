#pragma once
// The GLSL sources of every program (without their version line). Kept short on purpose: on
// a software rasteriser each fragment instruction is paid for at every pixel, so lighting and
// fog are worked out per vertex and the fragment stage only samples, tests and mixes.

namespace platform::gl::shaders {

// Meshes. Defines: LIT (directional light and ambient), TEXTURED, CUTOFF (alpha test), MASKED
// (with TEXTURED: a second texture's alpha multiplies the fragment's, sampled at uv + an offset,
// and fragments whose u is past a fill threshold are discarded).
extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
// The sky: a dome of directions around the eye, coloured per vertex, at the far plane.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// World-space quads (sprites, particles, blob shadows). Define SOFT: a round, soft-edged spot
// instead of the texture's edge.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
// The UI draw list, in screen pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace platform::gl::shaders
