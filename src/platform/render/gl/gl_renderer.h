#pragma once
// Draws an engine's frame with OpenGL 3.3 core on the context current on this thread (the
// window's), as an engine module: the world from Camera::main() into the default framebuffer
// (viewport = the engine's Screen), then the UI from buildUiDrawList(). It reads game state and
// never changes it, and draws its particles with its own random source.
// Its GL objects go with it: destroy it (or the engine holding it) while the context is still
// current. What it draws and how materials are read: docs/rendering.md.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/gl/frame_context.h"
#include "platform/ui/ui_draw_list.h"

namespace platform {

class GlRenderer : public EngineModule {
 public:
  using RenderStats = gl::RenderStats;

  // Needs a current OpenGL 3.3 (or later) desktop context; throws std::runtime_error with a
  // one-line reason when there is none, it is too old, or a shader does not build.
  static std::unique_ptr<GlRenderer> create();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void draw(Engine& engine) override;
  // The UI pass alone (the loading screen), over what is on screen, sized to the running
  // engine's Screen (or the last frame's viewport without one).
  void drawUi(const UiDrawList& list);
  // Clears colour and depth over the whole framebuffer.
  void clear(Color color);

  // Counts of the last draw() or drawUi().
  RenderStats lastFrame() const { return last_; }
  // RGBA rows from the top of what was last drawn, before it is presented.
  std::vector<uint8_t> readPixels(int& width, int& height);
  void finish();
  // Every pending GL error as one line ("" when none), clearing them.
  std::string takeErrors();

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  RenderStats last_;
};

}  // namespace platform
