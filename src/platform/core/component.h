#pragma once
// Behaviour attached to a GameObject. The engine calls the hooks below in the frame order of the
// runtime: physics step, frame, late frame; "created" when the object first becomes active,
// "shown"/"hidden" on each change of active-and-enabled, "started" once before the first frame.
// A per-frame hook is called only on components whose class overrides it (as known for a class
// named with KESTROVA_COMPONENT; a class that is not named that way gets every hook).

#include <string>
#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/reflection.h"

namespace platform {

class GameObject;
class Transform;
class Routine;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const TypeInfo& type() const = 0;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  bool compareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return shown_; }
  // Destroyed, and freed at the end of the frame: lookups no longer find it.
  bool destroying() const { return destroying_; }
  bool started() const { return started_; }

  // Delayed calls of a no-argument operation by its registered name, in game time.
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float delay, float rate);
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking(std::string_view method) const;

  // Waiting routines stop when this component's object is deactivated or destroyed.
  void startRoutine(Routine routine);
  void stopAllRoutines();

  // Lifecycle and callbacks.
  virtual void onCreated() {}
  virtual void onShown() {}
  virtual void onHidden() {}
  virtual void onStarted() {}
  virtual void onPhysicsStep() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onDestroyed() {}

  // A copy (World::instantiate) gets the reflected fields of its source, then this: state that
  // content files cannot write but a copy must carry (a mesh made in code). `source` is of the
  // same type.
  virtual void copyStateFrom(const Component& source) { (void)source; }

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool shown_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  size_t slot_ = 0;         // index in the World's creation-order list
  uint8_t frameHooks_ = 0;  // the per-frame hooks this class overrides (frame_hooks bits)
  uint8_t listed_ = 0;      // the per-hook dispatch lists it is in now
};

}  // namespace platform
