/*
 * Runs a whole frame: it sizes the viewport from the Screen, picks the camera, clears, draws the
 * world passes, then lays the UI over them. The passes share one FrameContext filled at the start
 * of drawWorld, and the GPU caches and samplers live in Impl from frame to frame. One frame
 * counter, advanced by draw and drawUi alike, tells the caches when an entry was last used. Each
 * of the two calls ends by replacing the stored counts. Every step needs the GL context current.
 */
#include "platform/render/gl/gl_renderer.h"

#include <epoxy/gl.h>

#include <stdexcept>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl/context_check.h"
#include "platform/render/gl/mesh_cache.h"
#include "platform/render/gl/particle_pass.h"
#include "platform/render/gl/program_set.h"
#include "platform/render/gl/shadow_pass.h"
#include "platform/render/gl/sky_pass.h"
#include "platform/render/gl/sprite_pass.h"
#include "platform/render/gl/texture_cache.h"
#include "platform/render/gl/ui_pass.h"
#include "platform/render/gl/world_pass.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen.h"
#include "platform/ui/ui_painter.h"

namespace platform {

namespace {
// Caches are swept this often, not every frame.
constexpr uint64_t kCollectEvery = 60;

GLuint makeSampler(bool world) {
  GLuint s = 0;
  glGenSamplers(1, &s);
  // World textures may tile; UI images are clamped so that filtering at an edge does not bring in
  // the opposite side.
  const GLint wrap = world ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Mipmaps keep distant ground calm; sampling them nearest (no blend within a level) is
  // noticeably cheaper on a software rasteriser, and the mipmaps hide the difference. The UI is
  // drawn near its own size.
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, world ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR);
  return s;
}
}  // namespace

// Members are built in the order written and destroyed in reverse. The programs and caches must
// stay above the passes, which are constructed from them.
struct GlRenderer::Impl {
  gl::ProgramSet programs;
  gl::MeshCache meshes;
  gl::TextureCache textures;
  gl::WorldPass world{programs, meshes, textures};
  gl::SkyPass sky{programs.sky(), programs.softQuad()};
  gl::ShadowPass shadows{programs.softQuad()};
  gl::SpritePass sprites{programs.quad(), textures};
  gl::ParticlePass particles{programs.softQuad()};
  gl::UiPass ui{programs.ui(), textures};
  GLuint worldSampler = makeSampler(true);
  GLuint uiSampler = makeSampler(false);
  UiDrawList uiList;
  uint64_t frame = 0;
  // These sizes hold until the first setViewport, and drawUi and readPixels rely on them when no
  // Screen has set others.
  int width = static_cast<int>(Screen::kDefaultWidth);
  int height = static_cast<int>(Screen::kDefaultHeight);

  // Runs before the members are destroyed, and like them needs the context still current.
  ~Impl() {
    glDeleteSamplers(1, &worldSampler);
    glDeleteSamplers(1, &uiSampler);
  }
  void setViewport(int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // At least one pixel each way, so a minimised window cannot make the aspect ratio divide by
    // zero.
    width = std::max(1, w);
    height = std::max(1, h);
    glViewport(0, 0, width, height);
  }
  void drawWorld(Engine& engine, const Camera& camera, gl::RenderStats& stats);
  void drawUi(const UiDrawList& list, gl::RenderStats& stats) {
    glBindSampler(0, uiSampler);
    ui.draw(list, width, height, frame, stats);
  }
};

std::unique_ptr<GlRenderer> GlRenderer::create() {
  // Must come first: constructing Impl already makes GL calls. The plain new below is there
  // because the constructor is private and make_unique could not reach it.
  gl::requireContext();
  auto impl = std::make_unique<Impl>();
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, since unique_ptr needs the full type to delete it.
GlRenderer::~GlRenderer() = default;

void GlRenderer::clear(Color c) {
  // glClear obeys the scissor box and the depth mask. Left as a pass may have set them, it could
  // clear only a part of the screen or skip the depth buffer.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

namespace {
// Every camera fills the screen, so the one drawn last (the highest depth) is what shows: the
// intro's camera over the disabled race camera, the race camera after the hand-over.
const Camera* viewingCamera(Engine& engine) {
  // Starting from the main camera with a strict comparison lets it win ties: another camera at the
  // same depth does not replace it, one with a higher depth does. Without a main camera the first
  // active one starts the comparison.
  const Camera* best = Camera::main();
  for (const Camera* c : engine.world().findObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
  return best;
}
}  // namespace

void GlRenderer::draw(Engine& engine) {
  Impl& m = *impl_;
  ++m.frame;
  RenderStats stats;
  const Screen* screen = engine.module<Screen>();
  m.setViewport(static_cast<int>(screen ? screen->width() : Screen::kDefaultWidth),
                static_cast<int>(screen ? screen->height() : Screen::kDefaultHeight));
  if (const Camera* camera = viewingCamera(engine)) {
    clear(camera->backgroundColor);
    m.drawWorld(engine, *camera, stats);
  } else {
    clear(Color::black());
  }
  buildUiDrawList(engine, m.uiList);
  m.drawUi(m.uiList, stats);
  // The sweep follows the drawing, so what this frame used already carries the current frame
  // number and is not dropped for age.
  if (m.frame % kCollectEvery == 0) {
    m.meshes.collect(m.frame);
    m.textures.collect(m.frame);
  }
  // Taken after both the world and the UI, so uploads from either are counted.
  stats.meshUploads = m.meshes.takeUploads();
  stats.textureUploads = m.textures.takeUploads();
  last_ = stats;
}

void GlRenderer::Impl::drawWorld(Engine& engine, const Camera& camera, gl::RenderStats& stats) {
  gl::FrameContext ctx;
  ctx.engine = &engine;
  ctx.frame = frame;
  ctx.deltaTime = engine.time().deltaTime();
  ctx.stats = &stats;
  const Transform& ct = camera.transform();
  ctx.cameraPosition = ct.position();
  ctx.cameraRotation = ct.rotation();
  // At 0 or 180 degrees the projection's scale would be infinite or vanish.
  ctx.fieldOfView = mathf::clamp(camera.fieldOfView, 1.0f, 179.0f);
  ctx.aspect = static_cast<float>(width) / static_cast<float>(height);
  const float nearClip = std::max(camera.nearClipPlane, 1e-3f);
  // Keeps the far plane beyond the near one, as the projection divides by their difference: near 0
  // and far 0 become 0.001 and 0.00101.
  const float farClip = std::max(camera.farClipPlane, nearClip * 1.01f);
  ctx.view = gl::Mat4::view(ctx.cameraPosition, ctx.cameraRotation);
  ctx.projection = gl::Mat4::perspective(ctx.fieldOfView, ctx.aspect, nearClip, farClip);
  ctx.viewProjection = ctx.projection * ctx.view;
  ctx.frustum = gl::Frustum(ctx.viewProjection);

  // The first shown directional light is the sun (a lamp never lights the world); a morning
  // sun from behind the right shoulder otherwise.
  ctx.toLight = Vec3{0.35f, 0.8f, -0.45f}.normalized();
  ctx.lightColor = {1.0f, 0.97f, 0.92f};
  for (const Light* l : engine.world().findObjectsOfType<Light>())
    if (l->directional && l->isActiveAndEnabled()) {
      // The light shines along its forward axis, while the shaders want the direction back towards
      // it.
      ctx.toLight = -l->transform().forward().normalized();
      ctx.lightColor = gl::rgb(l->color) * l->intensity;
      break;
    }
  // Lives to the end of the function, because settings may point to it.
  const RenderSettings defaults;
  const RenderSettings* settings = engine.module<RenderSettings>();
  if (!settings) settings = &defaults;
  ctx.ambient = gl::rgb(settings->ambientLight);
  ctx.fogColor = gl::rgb(settings->fogColor);
  ctx.fogDensity = settings->fog ? std::max(0.0f, settings->fogDensity) : 0.0f;

  // Set afresh each frame, so the world does not depend on the state the UI or an earlier pass
  // left behind.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Front faces come out clockwise under this backend's left-handed projection; GL's default,
  // counter-clockwise, would cull the visible sides.
  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0);
  // A bound sampler overrides the texture's own filter and wrap settings. The UI puts its sampler
  // on unit 0, so the world's must be bound again each frame.
  glBindSampler(0, worldSampler);
  glBindSampler(1, worldSampler);  // materials' alpha maps

  // Gathers before either world draw. The opaque surfaces go first so that the later layers can be
  // tested against their depth, and blended ones come after the sky because blending needs the
  // colours behind already in place.
  world.collect(ctx);
  world.drawOpaque(ctx);
  if (const SharedMaterial skyMaterial = settings->skybox()) sky.draw(ctx, *skyMaterial, farClip);
  shadows.draw(ctx);
  sprites.draw(ctx);
  world.drawBlended(ctx);
  // Moves the particles by the context's game time before drawing, so a paused game shows them
  // frozen.
  particles.update(ctx);
  particles.draw(ctx);
}

// Does not clear, so the list lands on top of the present picture. Without an engine or Screen the
// previous viewport stays in force.
void GlRenderer::drawUi(const UiDrawList& list) {
  Impl& m = *impl_;
  ++m.frame;
  RenderStats stats;
  const Engine* engine = Engine::currentOrNull();
  if (const Screen* screen = engine ? engine->module<Screen>() : nullptr)
    m.setViewport(static_cast<int>(screen->width()), static_cast<int>(screen->height()));
  m.drawUi(list, stats);
  stats.textureUploads = m.textures.takeUploads();
  last_ = stats;
}

std::vector<uint8_t> GlRenderer::readPixels(int& width, int& height) {
  width = impl_->width;
  height = impl_->height;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
  // Rows must be packed without padding to fit the buffer. At alignment 8, a row of 3 pixels would
  // grow from 12 bytes to 16 and run past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL reads from the bottom row up.
  std::vector<uint8_t> out(bottomUp.size());
  // Row y goes to height - 1 - y: with 3 rows, GL's row 0 becomes the last one in the result.
  for (int y = 0; y < height; ++y)
    std::copy_n(bottomUp.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(y)), row,
                out.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)));
  return out;
}

// Blocks until the GPU has carried out every command issued so far.
void GlRenderer::finish() {
  glFinish();
}

std::string GlRenderer::takeErrors() {
  return gl::drainErrors();
}

}  // namespace platform
