#include "bike/LightDotMover.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"

void LightDotMover::onFrame() {
  auto* r = gameObject().getComponent<platform::MeshRenderer>();
  platform::SharedMaterial m = r ? r->material() : nullptr;
  if (!m) return;
  const double t = platform::gameTime().time();
  // The two sines have different periods, about 27.2 s across and 6.3 s along, so the path does
  // not simply repeat with each vertical swing.
  m->setTextureOffset("_AlphaMap", static_cast<float>(0.5 * std::sin(0.23123 * t)),
                      static_cast<float>(0.5 * std::sin(t)));
}
