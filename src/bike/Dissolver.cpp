/*
 * Derives the threshold from the game time alone and keeps no state between frames.
 */
#include "bike/Dissolver.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

float Dissolver::cutoffAt(double t) {
  // At t = 5 the 2.5 folds back from 1.6 to 0.7; at t = 3 the 1.5 is clamped to 1.
  const float p = platform::mathf::pingPong(static_cast<float>(0.5 * t), 1.6f);
  return platform::mathf::clamp(p, 0, 1);
}

void Dissolver::onFrame() {
  auto* r = gameObject().getComponent<platform::MeshRenderer>();
  if (platform::SharedMaterial m = r ? r->material() : nullptr)
    m->setFloat("_Cutoff", cutoffAt(platform::gameTime().time()));
}
