#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/screen.h"

namespace platform {

namespace {
// Tangent of half the vertical field of view: the view's half-height at distance 1.
float halfHeight(float fovDegrees) {
  return std::tan(fovDegrees * 0.5f * kDegToRad);
}
// Keeps a point in the camera's plane from dividing by zero.
float safeDepth(float z) {
  return std::fabs(z) < 1e-6f ? std::copysign(1e-6f, z) : z;
}
}  // namespace

void Camera::reflect(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::findMain() {
  Engine* e = Engine::currentOrNull();
  if (!e) return nullptr;
  for (GameObject* o : e->world().findAllWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

namespace {
// The last answer of main() and the world state it was found in. A camera it names cannot be
// gone without the version moving: its hidden hook runs before it is freed.
struct MainCache {
  uint64_t serial = 0;
  uint64_t version = 0;
  Camera* camera = nullptr;
};
MainCache g_main;
}  // namespace

Camera* Camera::main() {
  Engine* e = Engine::currentOrNull();
  if (!e) return nullptr;
  const World& w = e->world();
  if (g_main.serial != w.serial() || g_main.version != w.lookupVersion())
    g_main = {w.serial(), w.lookupVersion(), findMain()};
  return g_main.camera;
}

void Camera::onShown() {
  gameObject().world().touchLookups();
}
void Camera::onHidden() {
  gameObject().world().touchLookups();
}

float Camera::aspect() const {
  Vec3 s = Screen::currentSize();
  return s.x / s.y;
}

// Scale is left out: a scaled camera object does not zoom.
Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec3 local = transform().rotation().inverse() * (world - transform().position());
  float h = halfHeight(fieldOfView);
  float z = safeDepth(local.z);
  return {0.5f + 0.5f * local.x / (z * h * aspect()), 0.5f + 0.5f * local.y / (z * h), local.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 v = worldToViewportPoint(world);
  Vec3 s = Screen::currentSize();
  return {v.x * s.x, v.y * s.y, v.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
  float h = halfHeight(fieldOfView);
  float z = viewport.z;
  Vec3 local{(viewport.x - 0.5f) * 2 * z * h * aspect(), (viewport.y - 0.5f) * 2 * z * h, z};
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  Vec3 s = Screen::currentSize();
  return viewportToWorldPoint({screen.x / s.x, screen.y / s.y, screen.z});
}

}  // namespace platform
