#pragma once
// An engine and a GlRenderer on a hidden window of SDL's offscreen driver (no display needed),
// with a 3.3 core context, plus helpers to build small scenes and read pixels. Skips, naming
// the reason, when SDL or the context cannot be made here.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/scene_parts.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen.h"
#include "platform/render/texture_library.h"

namespace render_test {

using namespace platform;

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// One hidden window and context for the whole test binary, made on first use and kept to the
// end: the GL driver is then loaded once, rather than loaded and unloaded per test (which leaks
// inside the driver's compiler at every unload). Empty `reason` means it is ready.
struct SharedContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string reason;

  static SharedContext& get(int width, int height) {
    static SharedContext shared = make(width, height);
    return shared;
  }

 private:
  static SharedContext make(int width, int height) {
    SharedContext s;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      s.reason = std::string("no SDL video: ") + SDL_GetError();
      return s;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    s.window =
        SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!s.window) {
      s.reason = std::string("no SDL window: ") + SDL_GetError();
      return s;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) s.reason = std::string("no GL 3.3 core context: ") + SDL_GetError();
    return s;
  }
};

class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    SharedContext& gl = SharedContext::get(kWidth, kHeight);
    if (!gl.reason.empty()) GTEST_SKIP() << gl.reason;
    if (SDL_GL_MakeCurrent(gl.window, gl.context) != 0)
      GTEST_SKIP() << "context not current: " << SDL_GetError();
    engine_ = std::make_unique<Engine>();
    Screen::of(*engine_).setSize(kWidth, kHeight);
    renderer_ = GlRenderer::create();
  }

  void TearDown() override {
    renderer_.reset();
    engine_.reset();
  }

  Engine& engine() { return *engine_; }
  GlRenderer& renderer() { return *renderer_; }
  World& world() { return engine_->world(); }

  // The main camera at the origin looking along +z.
  Camera& camera(Color background = {0.2f, 0.4f, 0.6f, 1}) {
    GameObject& o = world().createObject("Main Camera");
    o.setTag("MainCamera");
    Camera& c = o.addComponent<Camera>();
    c.backgroundColor = background;
    c.farClipPlane = 500;
    return c;
  }

  static SharedMaterial material(const std::string& shader, Color color) {
    auto m = std::make_shared<Material>("test-" + shader);
    m->shader = shader;
    m->color = color;
    return m;
  }

  GameObject& meshObject(const std::string& name, SharedMesh mesh, SharedMaterial m, Vec3 at) {
    GameObject& o = world().createObject(name);
    o.transform().setPosition(at);
    o.addComponent<MeshFilter>().mesh = std::move(mesh);
    o.addComponent<MeshRenderer>().setSharedMaterial(std::move(m));
    return o;
  }
  // The content's own box, so its winding is what the renderer must cull by.
  GameObject& box(const std::string& name, Vec3 at, Vec3 size, SharedMaterial m) {
    return meshObject(name, std::make_shared<Mesh>(content::boxMesh(size)), std::move(m), at);
  }
  // A 1 x 1 m quad in the XY plane facing -z, uv (0, 0) at its top-left.
  static SharedMesh quadMesh() {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
    m->normals.assign(4, {0, 0, -1});
    m->uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
  }

  void frame() {
    engine_->frame();
    renderer_->draw(*engine_);
  }
  // x from the left, y from the top.
  Rgba pixel(int x, int y) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer_->readPixels(w, h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  Rgba centre() { return pixel(kWidth / 2, kHeight / 2); }

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<GlRenderer> renderer_;
};

inline int to255(float v) {
  return static_cast<int>(v * 255.0f + 0.5f);
}

// Within `tolerance` per channel (alpha ignored).
inline ::testing::AssertionResult near(Rgba got, Color want, int tolerance = 3) {
  const int w[3] = {to255(want.r), to255(want.g), to255(want.b)};
  const int g[3] = {got.r, got.g, got.b};
  for (int i = 0; i < 3; ++i)
    if (std::abs(w[i] - g[i]) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not (" << w[0] << ", "
             << w[1] << ", " << w[2] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace render_test
