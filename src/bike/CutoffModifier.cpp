/*
 * Writes the field to the material every frame, so a changed value shows at the next one; without
 * a renderer or material it does nothing.
 */
#include "bike/CutoffModifier.h"

#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"

void CutoffModifier::reflect(platform::TypeBuilder<CutoffModifier>& t) {
  t.field("cutoff", &CutoffModifier::cutoff);
}

void CutoffModifier::onFrame() {
  auto* r = gameObject().getComponent<platform::MeshRenderer>();
  if (platform::SharedMaterial m = r ? r->material() : nullptr) m->setFloat("_Cutoff", cutoff);
}
