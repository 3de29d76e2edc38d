/*
 * Converts the percentage on every frame, so 40 gives 0.4, 250 is held at 1 and -10 at 0; without
 * a renderer or material nothing is written.
 */
#include "bike/ProgressbarExample.h"

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

void ProgressbarExample::reflect(platform::TypeBuilder<ProgressbarExample>& t) {
  t.field("progressPercent", &ProgressbarExample::progressPercent);
}

void ProgressbarExample::onFrame() {
  auto* r = gameObject().getComponent<platform::MeshRenderer>();
  if (platform::SharedMaterial m = r ? r->material() : nullptr)
    m->setFloat("_Progress", platform::mathf::clamp(progressPercent * 0.01f, 0, 1));
}
