// Whole frames drawn by the GL renderer at 1280 x 720 on SDL's offscreen driver (Mesa's
// llvmpipe here; run with LP_NUM_THREADS=2 for a two-core machine): a synthetic scene of a
// ground and 299 objects, and five computer riders racing level 1 seen from a chase camera,
// simulation included. Each frame ends with glFinish so the software rasteriser's work is counted;
// the counters give the median frame and the last frame's draw calls and triangles.
// KESTROVA_RENDER_SHOT=file.ppm saves the last frame of each.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_bikes.h"
#include "content/scene_parts.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen.h"
#include "platform/render/texture_library.h"

namespace {

using namespace platform;

constexpr int kWidth = 1280, kHeight = 720;

// A hidden 1280 x 720 window with a 3.3 core context, current while it lives.
class GlWindow {
 public:
  GlWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ =
        SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (context_) SDL_GL_MakeCurrent(window_, context_);
  }
  ~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  bool ok() const { return context_ != nullptr; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

void saveShot(GlRenderer& r, const char* name) {
  const char* path = std::getenv("KESTROVA_RENDER_SHOT");
  if (!path) return;
  int w = 0, h = 0;
  auto px = r.readPixels(w, h);
  const std::string file = std::string(path) + "-" + name + ".ppm";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fprintf(f, "P6 %d %d 255\n", w, h);
    for (size_t i = 0; i < px.size(); i += 4) std::fwrite(&px[i], 1, 3, f);
    std::fclose(f);
  }
}

SharedMaterial makeMaterial(const char* name, const char* shader, Color c) {
  auto m = std::make_shared<Material>(name);
  m->shader = shader;
  m->color = c;
  return m;
}

void lookOfTheDay(Engine& engine) {
  RenderSettings& rs = RenderSettings::of(engine);
  auto sky = makeMaterial("sky", "skybox", {0.557f, 0.788f, 1, 1});
  sky->setFloat("sunHeight", 0.8f);
  rs.setSkybox(sky);
  rs.fog = true;
  rs.fogColor = {0.7f, 0.8f, 0.9f, 1};
  rs.fogDensity = 0.004f;
  GameObject& sun = engine.world().createObject("Sun");
  sun.addComponent<Light>();
  sun.transform().setRotation(Quat::euler(50, -30, 0));
}

Camera& mainCamera(Engine& engine) {
  GameObject& o = engine.world().createObject("Main Camera");
  o.setTag("MainCamera");
  Camera& c = o.addComponent<Camera>();
  c.farClipPlane = 600;
  return c;
}

// A flat grid of n x n quads, `size` metres across, centred on the origin.
Mesh groundMesh(int n, float size) {
  Mesh m;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      m.vertices.push_back({(x / float(n) - 0.5f) * size, 0, (z / float(n) - 0.5f) * size});
      m.normals.push_back(Vec3::up());
      m.colors.push_back({0.35f + 0.1f * ((x + z) % 2), 0.55f, 0.3f, 1});
      m.uvs.insert(m.uvs.end(), {static_cast<float>(x), static_cast<float>(z)});
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      // Front faces wind with cross(b - a, c - a) along +y.
      m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
    }
  return m;
}

template <class Step>
void measureFrames(benchmark::State& state, GlRenderer& r, Engine& engine, Step step,
                   const char* shot) {
  for (int i = 0; i < 30; ++i) step();  // warm-up: uploads, first emissions
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    r.finish();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["draw_calls"] = r.lastFrame().drawCalls;
  state.counters["triangles"] = r.lastFrame().triangles;
  (void)engine;
  saveShot(r, shot);
}

void BM_RenderSyntheticScene(benchmark::State& state) {
  GlWindow window;
  if (!window.ok()) return state.SkipWithError(SDL_GetError());
  Engine engine;
  Screen::of(engine).setSize(kWidth, kHeight);
  auto renderer = GlRenderer::create();
  lookOfTheDay(engine);
  Camera& cam = mainCamera(engine);
  cam.transform().setPosition({0, 4, -60});
  cam.transform().setRotation(Quat::euler(8, 0, 0));
  World& w = engine.world();
  auto add = [&](Vec3 at, SharedMesh mesh, SharedMaterial m) {
    GameObject& o = w.createObject("Object");
    o.transform().setPosition(at);
    o.addComponent<MeshFilter>().mesh = std::move(mesh);
    o.addComponent<MeshRenderer>().setSharedMaterial(std::move(m));
    return &o;
  };
  SharedMaterial grass = makeMaterial("grass", "lit", Color::white());
  if (state.range(1)) {
    // A 256 x 256 grain picture, once per ground cell.
    Picture grain;
    grain.width = grain.height = 256;
    for (int i = 0; i < 256 * 256; ++i) {
      const uint8_t v = static_cast<uint8_t>(180 + (i * 2654435761u >> 26));
      grain.pixels.insert(grain.pixels.end(), {v, v, v, 255});
    }
    TextureLibrary::of(engine).add("grain", grain);
    grass->mainTexture = "grain";
  }
  add({0, 0, 0}, std::make_shared<Mesh>(groundMesh(100, 400)), grass);  // 20k triangles
  const SharedMaterial mats[] = {makeMaterial("a", "lit", {0.8f, 0.2f, 0.2f, 1}),
                                 makeMaterial("b", "lit", {0.2f, 0.3f, 0.8f, 1}),
                                 makeMaterial("c", "lit", {0.9f, 0.8f, 0.3f, 1}),
                                 makeMaterial("d", "unlit", {0.9f, 0.9f, 0.9f, 1})};
  const auto small = std::make_shared<Mesh>(content::boxMesh({1, 1, 1}));
  const auto post = std::make_shared<Mesh>(content::boxMesh({0.4f, 3, 0.4f}));
  const int objects = static_cast<int>(state.range(0));
  for (int i = 0; i < objects; ++i) {
    const float side = i % 2 ? 1.0f : -1.0f;
    add({side * (6.0f + (i % 5) * 3.0f), 0.5f + (i % 3), -40.0f + i * 1.5f}, i % 3 ? small : post,
        mats[i % 4]);
  }
  measureFrames(
      state, *renderer, engine,
      [&] {
        engine.frame();
        renderer->draw(engine);
      },
      "synthetic");
}
// Arguments: the number of objects besides the ground (0 shows what the draw calls cost), and
// whether the ground is textured.
BENCHMARK(BM_RenderSyntheticScene)
    ->Args({299, 0})
    ->Args({299, 1})
    ->Args({0, 0})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderRaceLevel1(benchmark::State& state) {
  GlWindow window;
  if (!window.ok()) return state.SkipWithError(SDL_GetError());
  Engine engine;
  Screen::of(engine).setSize(kWidth, kHeight);
  auto renderer = GlRenderer::create();
  auto bikes = bench::loadBikesOnTrack(engine, "tracks/level01.json", true, 5, R"(,
      "components": [{"type": "BikeAIController", "fields": {"frontWheel": "AxleFront",
          "limitSpeed": true, "wideRayLength": 12, "tightRayLength": 12}}],
      "override": [{"type": "BikeControl", "fields": {"isai": true, "activeControl": true}}])");
  lookOfTheDay(engine);
  Camera& cam = mainCamera(engine);
  auto step = [&] {
    engine.frame();
    // A chase view of the first rider: 6 m behind, 2.5 m up.
    const Transform& b = bikes.front()->transform();
    const Vec3 back = Vec3{b.forward().x, 0, b.forward().z}.normalized();
    cam.transform().setPosition(b.position() - back * 6.0f + Vec3::up() * 2.5f);
    cam.transform().lookAt(b.position() + Vec3::up() * 0.8f);
    renderer->draw(engine);
  };
  measureFrames(state, *renderer, engine, step, "race");
  state.counters["objects"] = static_cast<double>(engine.world().objectCount());
}
BENCHMARK(BM_RenderRaceLevel1)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
