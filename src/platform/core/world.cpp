/*
 * Creates, copies, activates and destroys objects, and turns each change into component hooks in a
 * fixed order. A change first settles the activeInHierarchy_ flags, then applyComponentState
 * compares each component with its object and calls the created, shown or hidden hook that is due.
 * A shown component waits in the start queue; once started, relist puts it into the hook lists,
 * which are sorted by slot and walked by dispatch. Destroy requests are queued until
 * processDestroys, and compact frees the memory afterwards. Hooks may change the world while it is
 * being walked, so the loops here rely on handles, indexes and copied lists.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/log.h"
#include "platform/core/scheduler.h"

namespace platform {

namespace {
// The first world gets serial 1, so a cache that starts at 0 matches no world.
uint64_t nextWorldSerial() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

World::World() : serial_(nextWorldSerial()) {}
// Clearing here runs the hidden and destroyed hooks while the members they may reach through the
// world still exist.
World::~World() {
  clear();
}

// Without a clock, time stands at 0: a destroy with no delay is due at 0 and runs at the next
// processDestroys, while one with a delay of 2 stays queued.
double World::now() const {
  return gameClock_ ? gameClock_() : 0.0;
}

// The returned reference survives growth of objects_, because the vector holds pointers. The
// parent is linked before activation is worked out, since the new object's state depends on it.
GameObject& World::createObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  ++lookupVersion_;
  if (parent) {
    o.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o.transform_);
  }
  if (batchDepth_ > 0) {
    o.lifecycleDeferred_ = true;
    // Only the top of each deferred tree is recorded, because endBatch walks down from there. With
    // A and its child B made in one batch, the list holds A alone.
    if (!parent || !parent->lifecycleDeferred_) deferredRoots_.push_back(&o);
  } else {
    refreshActivation(o);
  }
  return o;
}

// Closing an inner batch only lowers the depth, and a call with no open batch does nothing. The
// outermost close clears the deferred flags, settles activation, then runs hooks;
// applyComponentState ignores a component whose object is still deferred. The roots move into
// handles and the list is emptied first, so a batch opened by a hook starts with an empty list.
void World::endBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<Handle<GameObject>> roots;
  for (GameObject* r : deferredRoots_) roots.emplace_back(r);
  deferredRoots_.clear();
  auto undefer = [](auto& self, GameObject& o) -> void {
    o.lifecycleDeferred_ = false;
    for (Transform* c : o.transform_.children_) self(self, c->gameObject());
  };
  for (auto& r : roots)
    if (r) undefer(undefer, *r);
  // Every object of the batch exists, with its values and its active state, before the first
  // hook runs: a component's created hook may find any other object of the batch.
  auto settle = [](auto& self, GameObject& o) -> void {
    // The walk goes from parent to child, so a child reads the state just settled above it.
    const Transform* parent = o.transform_.parent_;
    o.activeInHierarchy_ = o.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    for (Transform* c : o.transform_.children_) self(self, c->gameObject());
  };
  for (auto& r : roots)
    if (r && !r->dead_) settle(settle, *r);
  // Settling writes the active flags directly, without markActivation's version bump, and lookups
  // by name or tag depend on them.
  ++lookupVersion_;
  for (auto& r : roots)
    if (r && !r->dead_) deliverHooks(*r);
}

// Parents get their hooks before their children. Components are walked by index because a hook may
// add one. The children are copied into handles, and one that a hook destroyed or moved to another
// parent is passed over.
void World::deliverHooks(GameObject& o) {
  if (o.dead_) return;
  for (size_t i = 0; i < o.components_.size(); ++i) applyComponentState(*o.components_[i]);
  std::vector<Handle<GameObject>> children;
  for (Transform* t : o.transform_.children_) children.emplace_back(&t->gameObject());
  for (auto& h : children)
    if (GameObject* child = h.get(); child && child->transform_.parent_ == &o.transform_)
      deliverHooks(*child);
}

// The slot is both the index in components_ and the sort key of the hook lists, so a new component
// comes last in a pass. The component must be fully constructed by now, since typeid reads its
// dynamic type to find the hooks it overrides.
void World::registerComponent(GameObject& object, Component& component) {
  component.slot_ = components_.size();
  component.frameHooks_ = component.type().frameHooksOf(typeid(component));
  components_.push_back(&component);
  if (!object.lifecycleDeferred_) applyComponentState(component);
}

// Can be called again at any time: it acts only on the difference between the flags and the wanted
// state. The order is created once, then shown or hidden on a change, then queued for start.
void World::applyComponentState(Component& c) {
  GameObject& o = *c.owner_;
  if (o.lifecycleDeferred_ || c.destroying_ || o.dead_) return;
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    c.onCreated();
  }
  // Worked out after onCreated, because that hook may disable the component, deactivate the object
  // or destroy either.
  bool want = o.activeInHierarchy_ && c.enabled_ && c.created_ && !c.destroying_;
  if (want != c.shown_) {
    // The flag and the lists change before the hook runs, so a nested call from inside the hook
    // finds nothing left to do and does not deliver it twice.
    c.shown_ = want;
    relist(c);
    if (want)
      c.onShown();
    else
      c.onHidden();
  }
  // shown_ is read again because onShown may have hidden the component. startQueued_ prevents
  // duplicates: shown, hidden and shown again before the next start pass still makes one entry.
  if (c.shown_ && !c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
  }
}

void World::refreshActivation(GameObject& o) {
  // The whole subtree takes its new state first, so a hook on a parent that is being shown
  // already sees its children as active (and finds their components).
  std::vector<Handle<GameObject>> changed;
  markActivation(o, changed);
  for (auto& h : changed) {
    GameObject* g = h.get();
    if (!g) continue;
    // Hooks may add components or reparent children: walk by index and by handle.
    for (size_t i = 0; i < g->components_.size(); ++i) applyComponentState(*g->components_[i]);
  }
}

// Stops at an object whose state stays the same, since its children then have no reason to change.
// When a parent is deactivated, a child that was already switched off ends the walk on its branch.
// Objects join the list parent first, which sets the hook order.
void World::markActivation(GameObject& o, std::vector<Handle<GameObject>>& changed) {
  if (o.lifecycleDeferred_ || o.dead_) return;
  const Transform* parent = o.transform_.parent_;
  bool now = o.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  ++lookupVersion_;
  // Routines stop as soon as the object turns inactive, before a hidden hook runs.
  if (!now && scheduler_)
    for (auto& c : o.components_) scheduler_->stopRoutines(*c);
  changed.emplace_back(&o);
  for (Transform* t : o.transform_.children_) markActivation(t->gameObject(), changed);
}

// The version goes up even if activation stays the same, because the object's path has changed.
void World::onParentChanged(GameObject& object) {
  ++lookupVersion_;
  refreshActivation(object);
}

// Copies the tree parent first and records each source and copy pair in the map. Needs an open
// batch: activeSelf_ and enabled_ are written after creation with no refresh, and endBatch acts on
// them later. Field values wait for instantiate, because a reference may name an object not copied
// yet.
GameObject& World::cloneTree(const GameObject& src, GameObject* parent,
                             std::vector<std::pair<const GameObject*, GameObject*>>& map) {
  GameObject& dst = createObject(src.name_, parent);
  dst.tag_ = src.tag_;
  dst.layer_ = src.layer_;
  dst.activeSelf_ = src.activeSelf_;
  dst.transform_.localPosition_ = src.transform_.localPosition_;
  dst.transform_.localRotation_ = src.transform_.localRotation_;
  dst.transform_.localScale_ = src.transform_.localScale_;
  map.emplace_back(&src, &dst);
  for (const auto& c : src.components_) {
    if (c->destroying_) continue;
    if (!c->type().canCreate()) {
      log::error("cannot copy {} on \"{}\": the type has no default form", c->type().name(),
                 src.path());
      continue;
    }
    Component& made = dst.addComponent(c->type());
    made.enabled_ = c->enabled_;
  }
  for (const Transform* child : src.transform_.children_) cloneTree(child->gameObject(), &dst, map);
  return dst;
}

namespace {
// A reference to an object inside the copied tree becomes its copy; others stay as they are, and
// lists are handled at any depth. If A with child B is copied, a field naming B gets the new B,
// while one naming an outside C still names C.
Value remap(const Value& v, const std::vector<std::pair<const GameObject*, GameObject*>>& map) {
  if (v.is<Handle<GameObject>>()) {
    const GameObject* target = v.as<Handle<GameObject>>().get();
    for (const auto& [from, to] : map)
      if (from == target) return Handle<GameObject>(to);
    return v;
  }
  if (v.is<ValueList>()) {
    ValueList out;
    for (const Value& e : v.as<ValueList>()) out.push_back(remap(e, map));
    return out;
  }
  return v;
}
}  // namespace

GameObject& World::instantiate(const GameObject& source, GameObject* parent) {
  beginBatch();
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  GameObject& root = cloneTree(source, parent, map);
  // Local values are relative to the source's parent, so a copy without a parent takes the world
  // values instead. A source at local x 1 under an unrotated, unscaled parent at x 10 lands at x
  // 11.
  if (!parent) {
    root.transform_.localPosition_ = source.transform_.position();
    root.transform_.localRotation_ = source.transform_.rotation();
    root.transform_.localScale_ = source.transform_.lossyScale();
  }
  for (const auto& [src, dst] : map) {
    size_t k = 0;
    for (const auto& sc : src->components_) {
      // This must skip the same components as cloneTree, or k would pair the wrong ones. With X,
      // an uncreatable Y and Z, the copy holds X at 0 and Z at 1.
      if (sc->destroying_ || !sc->type().canCreate()) continue;
      Component& dc = *dst->components_[k++];
      for (const FieldInfo& f : sc->type().fields()) {
        // A field that fails is logged and the rest are still copied.
        std::string err = f.set(dc, remap(f.get(*sc), map));
        if (!err.empty())
          log::error("copy of {}.{} on \"{}\": {}", sc->type().name(), f.name, dst->path(), err);
      }
      dc.copyStateFrom(*sc);
    }
  }
  // Inside an outer batch this runs no hooks, so the returned object may not have been created or
  // shown yet.
  endBatch();
  return root;
}

// With no delay the object drops out of active lookups at once but lives on until processDestroys.
// A delayed one can still be found until it is due. Repeated requests are harmless, since
// destroyNow ignores a dead object.
void World::destroy(GameObject& object, float delay) {
  if (object.dead_) return;
  if (delay <= 0) {
    object.destroyPending_ = true;
    ++lookupVersion_;
  }
  pendingDestroys_.push_back({Handle<GameObject>(&object), now() + std::max(delay, 0.0f)});
}

void World::destroy(Component& component) {
  if (component.destroying_) return;
  pendingComponentDestroys_.emplace_back(&component);
}

// The flag goes on the root because unloadScene looks only at roots.
void World::keepAcrossLoads(GameObject& object) {
  Transform& root = object.transform_.root();
  if (&root != &object.transform_)
    log::warn("\"{}\" is kept across loads with its whole hierarchy", object.path());
  root.gameObject().keepAcrossLoads_ = true;
}

// destroying_ is set first, so a hook that leads back here returns at once. A shown component is
// hidden before it is destroyed, and one that was never created gets no destroyed hook. Its slot
// is set to null instead of erased, which keeps the other slots and the list order valid until
// compact.
void World::destroyComponentNow(Component& c) {
  if (c.destroying_) return;
  c.destroying_ = true;
  ++c.owner_->componentsVersion_;
  if (scheduler_) {
    scheduler_->stopRoutines(c);
    scheduler_->cancel(c);
  }
  if (c.shown_) {
    c.shown_ = false;
    relist(c);
    c.onHidden();
  }
  if (c.created_) c.onDestroyed();
  components_[c.slot_] = nullptr;
  needsCompact_ = true;
}

// Cuts the object from its parent, then marks and tears down the subtree, each object before its
// children. Nothing is freed here, so pointers into the subtree stay usable while the hooks run.
void World::destroyNow(GameObject& o) {
  if (o.dead_) return;
  o.dead_ = true;
  o.destroyPending_ = true;
  ++lookupVersion_;
  if (Transform* p = o.transform_.parent_) std::erase(p->children_, &o.transform_);
  o.transform_.parent_ = nullptr;
  Transform::structureChanged();
  auto mark = [&](auto& self, GameObject& g) -> void {
    g.dead_ = true;
    g.destroyPending_ = true;
    for (size_t i = 0; i < g.components_.size(); ++i) destroyComponentNow(*g.components_[i]);
    for (size_t i = 0; i < g.transform_.children_.size(); ++i)
      self(self, g.transform_.children_[i]->gameObject());
  };
  mark(mark, o);
  needsCompact_ = true;
}

void World::processDestroys() {
  // The queue is taken out first, so a request made by a hook waits for the next call.
  auto comps = std::move(pendingComponentDestroys_);
  pendingComponentDestroys_.clear();
  for (auto& h : comps) {
    Component* c = h.get();
    if (!c || c->destroying_) continue;
    destroyComponentNow(*c);
    GameObject& o = *c->owner_;
    std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    ++o.componentsVersion_;
  }
  double t = now();
  std::vector<TimedDestroy> due;
  // Due entries are collected before anything is destroyed, because hooks may add to
  // pendingDestroys_ during the teardown. A destroy asked for at time 10 with delay 2 runs in the
  // first call at 12 or later.
  std::erase_if(pendingDestroys_, [&](const TimedDestroy& d) {
    if (!d.object) return true;
    if (d.due > t) return false;
    due.push_back(d);
    return true;
  });
  for (auto& d : due)
    if (GameObject* o = d.object.get()) destroyNow(*o);
  compact();
}

void World::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // Free dead objects; their destructors invalidate every handle to them and their components.
  std::vector<std::unique_ptr<GameObject>> dead;
  for (auto& o : objects_)
    if (o->dead_) dead.push_back(std::move(o));
  // The empty entries go before the dead objects are freed, so a destructor that reaches the world
  // finds no null in objects_.
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
  dead.clear();
  std::erase(components_, nullptr);
  // Renumbering keeps the relative order, so the hook lists stay sorted: slots 0, 2 and 5 become
  // 0, 1 and 2.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
}

void World::unloadScene() {
  // roots() returns a copy, so destroyNow can change the hierarchy during the loop.
  for (GameObject* r : roots())
    if (!r->keepAcrossLoads_) destroyNow(*r);
  pendingDestroys_.clear();
  pendingComponentDestroys_.clear();
  startQueue_.clear();
  compact();
}

void World::clear() {
  for (GameObject* r : roots()) destroyNow(*r);
  pendingDestroys_.clear();
  pendingComponentDestroys_.clear();
  startQueue_.clear();
  // These are raw pointers, so they must go before compact frees the objects.
  deferredRoots_.clear();
  compact();
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  // A dead object has no parent either and stays in objects_ until compact, hence the second test.
  for (const auto& o : objects_)
    if (!o->transform_.parent_ && !o->dead_) out.push_back(o.get());
  return out;
}

size_t World::componentCount() const {
  return static_cast<size_t>(std::count_if(components_.begin(), components_.end(),
                                           [](const Component* c) { return c != nullptr; }));
}

// Leading slashes are dropped, so "/Car/Wheel" looks for "Wheel" under a root named "Car". If
// several roots share the name, they are tried in creation order until one has the rest of the
// path. Objects waiting for destroy are still found here; find filters them out.
GameObject* World::findPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view top = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  for (const auto& o : objects_) {
    if (o->transform_.parent_ || o->dead_ || o->name_ != top) continue;
    if (Transform* t = o->transform_.find(rest)) return &t->gameObject();
  }
  return nullptr;
}

GameObject* World::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* o = findPath(nameOrPath);
    return o && o->activeInHierarchy_ && !o->destroyPending_ ? o : nullptr;
  }
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyPending_ && o->name_ == nameOrPath) return o.get();
  return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

// Components queued by a start hook wait for the next call, since the queue is taken out first.
// One hidden in the meantime is dropped with startQueued_ cleared, so showing it again queues it
// again.
void World::runPendingStarts() {
  if (startQueue_.empty()) return;
  auto queue = std::move(startQueue_);
  startQueue_.clear();
  for (auto& h : queue) {
    Component* c = h.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->shown_ || c->destroying_) continue;
    c->started_ = true;
    relist(*c);
    c->onStarted();
  }
}

// Compares the wanted state with the listed_ bit of each hook and edits only the lists that
// differ, so repeated calls change nothing. Slots are unique, so the search lands on the component
// itself when removing and on its sorted place when inserting.
void World::relist(Component& c) {
  const bool want = c.shown_ && c.started_ && !c.destroying_;
  HookList* lists[] = {&physicsStepList_, &frameList_, &lateFrameList_};
  const uint8_t bits[] = {frame_hooks::kPhysicsStep, frame_hooks::kFrame, frame_hooks::kLateFrame};
  for (int h = 0; h < 3; ++h) {
    if (!(c.frameHooks_ & bits[h]) || want == ((c.listed_ & bits[h]) != 0)) continue;
    std::vector<Component*>& items = lists[h]->items;
    auto at = std::lower_bound(items.begin(), items.end(), c.slot_,
                               [](const Component* x, size_t slot) { return x->slot_ < slot; });
    if (want)
      items.insert(at, &c);
    else
      items.erase(at);
    c.listed_ ^= bits[h];
    ++lists[h]->edits;
  }
}

template <class Call>
void World::dispatch(HookList& list, Call call) {
  // A component added during the pass is not listed before its start, which waits for the pass
  // to end.
  std::vector<Component*>& items = list.items;
  size_t i = 0;
  while (i < items.size()) {
    Component* c = items[i];
    const size_t slot = c->slot_;
    // The edit count shows whether the call changed this list. With slots 2, 5 and 7, if the call
    // on 5 hides 2, the list becomes 5 and 7; the search for the first slot above 5 finds 7, which
    // a plain step forward would miss.
    const uint64_t edits = list.edits;
    call(*c);
    if (list.edits == edits) {
      ++i;
      continue;
    }
    // The call showed or hid components: go on with the first one after this slot.
    i = static_cast<size_t>(
        std::upper_bound(items.begin(), items.end(), slot,
                         [](size_t s, const Component* x) { return s < x->slot_; }) -
        items.begin());
  }
}

// Takes exactly one hook bit; a combination of bits gives 0.
size_t World::listedFor(uint8_t hook) const {
  if (hook == frame_hooks::kPhysicsStep) return physicsStepList_.items.size();
  if (hook == frame_hooks::kFrame) return frameList_.items.size();
  if (hook == frame_hooks::kLateFrame) return lateFrameList_.items.size();
  return 0;
}

void World::dispatchPhysicsStep() {
  dispatch(physicsStepList_, [](Component& c) { c.onPhysicsStep(); });
}

void World::dispatchFrame() {
  dispatch(frameList_, [](Component& c) { c.onFrame(); });
}

void World::dispatchLateFrame() {
  dispatch(lateFrameList_, [](Component& c) { c.onLateFrame(); });
}

}  // namespace platform
