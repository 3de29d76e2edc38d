#pragma once
// The scene-wide look of one engine: the sky material, ambient light and fog. A scene's build
// sets them; they go back to the defaults when the scene is unloaded, so a scene that sets
// nothing never shows the previous scene's sky.

#include <string_view>

#include "platform/core/engine.h"
#include "platform/render/material.h"

namespace platform {

class RenderSettings : public EngineModule {
 public:
  // The engine's settings, added to it if missing.
  static RenderSettings& of(Engine& engine);

  SharedMaterial skybox() const { return skybox_; }
  void setSkybox(SharedMaterial sky) { skybox_ = std::move(sky); }
  // By name through the engine's MaterialLibrary; an unknown name clears the sky (and logs).
  void setSkybox(std::string_view materialName);

  Color ambientLight = {0.21f, 0.23f, 0.26f, 1};
  bool fog = false;
  Color fogColor = {0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;

  void reset();
  void beforeSceneUnload(Engine&) override { reset(); }

 private:
  SharedMaterial skybox_;
};

}  // namespace platform
