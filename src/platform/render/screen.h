#pragma once
// The size in pixels of the screen the game draws to, per engine. Cameras project onto it and
// canvases lay out across it. Headless runs keep the default; a front end sets the real size.

#include "platform/core/engine.h"

namespace platform {

class Screen : public EngineModule {
 public:
  static constexpr float kDefaultWidth = 1280;
  static constexpr float kDefaultHeight = 720;

  // The engine's screen, added to it if missing.
  static Screen& of(Engine& engine);
  // Size of the running engine's screen; the default size when no engine runs.
  static Vec3 currentSize();

  float width() const { return width_; }
  float height() const { return height_; }
  // As a vector (x = width, y = height, z unused). Sizes below one pixel are raised to one.
  Vec3 size() const { return {width_, height_, 0}; }
  void setSize(float width, float height);

 private:
  float width_ = kDefaultWidth;
  float height_ = kDefaultHeight;
};

}  // namespace platform
