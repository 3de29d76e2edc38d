#pragma once
// Owns every live GameObject, runs the lifecycle hooks and dispatches the per-frame callbacks.
// A per-frame pass visits components in the order they were added to their objects (over the
// whole world; a copy adds its components in tree order), and calls each one that overrides the
// hook and is shown and started when its turn comes: one hidden by an earlier call of the pass is
// skipped, one shown by it and later in the order is called, one added during the pass waits for
// its start. A destroy takes effect at the end of the frame, so the component is called until
// then. Each hook keeps its own list of the components it calls, up to date on every change.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"

namespace platform {

class Scheduler;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void setScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }
  Scheduler* scheduler() const { return scheduler_; }
  void setClock(std::function<double()> gameClock) { gameClock_ = std::move(gameClock); }

  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Deep copy of a template; references inside the copied tree point at the copies.
  GameObject& instantiate(const GameObject& source, GameObject* parent = nullptr);
  // Deferred to the end of the frame; a delay counts game time.
  void destroy(GameObject& object, float delay = 0);
  void destroy(Component& component);
  void keepAcrossLoads(GameObject& object);

  // Objects made while a batch is open get their hooks only when the outermost batch closes,
  // after all of them exist and have their field values (scene loads, copies).
  void beginBatch() { ++batchDepth_; }
  void endBatch();

  // By name (active objects only); a name with '/' is a path from a top object.
  GameObject* find(std::string_view nameOrPath) const;
  // By path, inactive objects included.
  GameObject* findPath(std::string_view path) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    for (const auto& o : objects_)
      if (o->activeInHierarchy_ && !o->destroyPending_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& o : objects_)
      if (o->activeInHierarchy_ && !o->destroyPending_)
        for (T* t : o->getComponents<T>()) out.push_back(t);
    return out;
  }
  // Changes whenever a find by name, path or tag may answer differently (an object made, named,
  // tagged, moved in the hierarchy, activated, deactivated or marked for destroy) and when a
  // component calls touchLookups: a cache of a lookup keyed by serial() and this stays right.
  uint64_t lookupVersion() const { return lookupVersion_; }
  void touchLookups() { ++lookupVersion_; }
  // Unique to this world in the process, so a cache never mistakes another world at this address.
  uint64_t serial() const { return serial_; }

  std::vector<GameObject*> roots() const;
  // A reparented object may change its active-in-hierarchy state.
  void onParentChanged(GameObject& object);
  size_t objectCount() const { return objects_.size(); }
  size_t componentCount() const;

  // Frame phases, called by the Engine.
  void runPendingStarts();
  void dispatchPhysicsStep();
  void dispatchFrame();
  void dispatchLateFrame();
  // How many components a pass of the hook (a frame_hooks bit) would call now.
  size_t listedFor(uint8_t hook) const;
  void processDestroys();
  // Destroys every object not kept across loads, at once.
  void unloadScene();
  // Destroys everything, kept objects included.
  void clear();

 private:
  friend class GameObject;
  friend class Component;
  void attach(GameObject& object, GameObject* parent);
  void registerComponent(GameObject& object, Component& component);
  void refreshActivation(GameObject& object);
  void markActivation(GameObject& object, std::vector<Handle<GameObject>>& changed);
  void deliverHooks(GameObject& object);
  void applyComponentState(Component& component);
  // Puts the component into, or takes it out of, the lists of the hooks it overrides.
  void relist(Component& component);
  struct HookList {
    std::vector<Component*> items;  // by slot
    uint64_t edits = 0;
  };
  template <class Call>
  void dispatch(HookList& list, Call call);
  void destroyNow(GameObject& object);
  void destroyComponentNow(Component& component);
  void compact();
  double now() const;
  GameObject& cloneTree(const GameObject& source, GameObject* parent,
                        std::vector<std::pair<const GameObject*, GameObject*>>& map);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; null once destroyed
  HookList physicsStepList_, frameList_, lateFrameList_;
  std::vector<Handle<Component>> startQueue_;
  std::vector<GameObject*> deferredRoots_;
  std::vector<Handle<Component>> pendingComponentDestroys_;
  struct TimedDestroy {
    Handle<GameObject> object;
    double due;
  };
  std::vector<TimedDestroy> pendingDestroys_;
  Scheduler* scheduler_ = nullptr;
  std::function<double()> gameClock_;
  int batchDepth_ = 0;
  bool needsCompact_ = false;
  uint64_t lookupVersion_ = 0;
  uint64_t serial_;
};

}  // namespace platform
