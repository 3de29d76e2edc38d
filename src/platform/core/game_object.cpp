/*
 * Changes an object's identity, active flag and component list, and tells the world about each
 * change that affects lookups or activation. Setters given the current value return early and
 * cause no such work.
 */
#include "platform/core/game_object.h"

#include "platform/core/world.h"

namespace platform {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  world_.touchLookups();
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  tag_ = std::move(tag);
  world_.touchLookups();
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.refreshActivation(*this);
}

std::string GameObject::path() const {
  // Climbs to the root, putting each name in front: "/Child" first, then "/Root/Child".
  std::string out;
  for (const Transform* t = &transform_; t; t = t->parent())
    out = "/" + t->gameObject().name_ + out;
  return out;
}

Component& GameObject::addComponent(const TypeInfo& type) {
  return addOwned(type.create());
}

Component& GameObject::addOwned(std::unique_ptr<Component> component) {
  Component& c = *component;
  // The owner must be set before registration, because hooks run from there may call gameObject(),
  // which dereferences it.
  c.owner_ = this;
  components_.push_back(std::move(component));
  ++componentsVersion_;
  world_.registerComponent(*this, c);
  return c;
}

Component* GameObject::getComponent(const TypeInfo& type) const {
  // Matches the exact type by address, unlike the template version, whose dynamic_cast also
  // accepts derived classes.
  for (const auto& c : components_)
    if (&c->type() == &type && !c->destroying_) return c.get();
  return nullptr;
}

Component* GameObject::getComponentNamed(std::string_view typeName) const {
  for (const auto& c : components_)
    if (c->type().name() == typeName && !c->destroying_) return c.get();
  return nullptr;
}

}  // namespace platform
