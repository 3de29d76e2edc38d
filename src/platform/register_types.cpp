/*
 * Fills the shared type registry with the platform's built-in component types, one add call for
 * each type. It keeps no state of its own: each entry goes into the single registry that
 * TypeRegistry::instance() hands out, so one call serves whoever asks that registry later. The
 * types are passed as template arguments, which is why the header of each component is included
 * above.
 */
#include "platform/register_types.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/timed_binding.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/trigger_binding.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace platform {

// Call this before anything looks one of these types up in the registry. A new platform component
// needs both its include and its own add line here, or this function leaves it unregistered.
void registerPlatformTypes() {
  // The reference matters: the additions must land in the shared registry and not in a local copy.
  auto& r = TypeRegistry::instance();
  r.add<TimedBinding>();
  r.add<TriggerBinding>();
  r.add<Button>();
  r.add<Text>();
  r.add<Image>();
  r.add<Toggle>();
  r.add<Canvas>();
  r.add<RectTransform>();
  r.add<Slider>();
  r.add<InputField>();
  r.add<Camera>();
  r.add<MeshFilter>();
  r.add<MeshRenderer>();
  r.add<SpriteRenderer>();
  r.add<Animator>();
  r.add<Rigidbody>();
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<MeshCollider>();
  r.add<WheelCollider>();
  r.add<HingeJoint>();
  r.add<ConeTwistJoint>();
  r.add<AudioSource>();
  r.add<AudioListener>();
  r.add<Light>();
  r.add<ParticleEffect>();
  r.add<BlobShadow>();
  r.add<NavMeshAgent>();
  r.add<NavMeshSurface>();
}

}  // namespace platform
