/*
 * Gives each engine one set of scene-wide look settings and restores them on request.
 */
#include "platform/render/render_settings.h"

#include "platform/render/material_library.h"

namespace platform {

RenderSettings& RenderSettings::of(Engine& engine) {
  if (auto* s = engine.module<RenderSettings>()) return *s;
  return engine.addModule(std::make_unique<RenderSettings>());
}

void RenderSettings::setSkybox(std::string_view materialName) {
  skybox_ = findMaterial(materialName);
}

void RenderSettings::reset() {
  // A fresh object supplies the defaults from the member initialisers. A field added to the class
  // needs its own line here, or its value carries over into the next scene.
  const RenderSettings defaults;
  skybox_.reset();
  ambientLight = defaults.ambientLight;
  fog = defaults.fog;
  fogColor = defaults.fogColor;
  fogDensity = defaults.fogDensity;
}

}  // namespace platform
