/*
 * Answers lookups by name in a type's tables and in the registry of types, and words the messages
 * that setters hand back when a value does not fit. A component reference travels as the object
 * that holds the component: setComponentRef goes from object to component id, ownerOf goes back.
 * Both rely on type tables and handles having one identity for the whole process, so types are
 * compared by address.
 */
#include "platform/core/reflection.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace platform {

std::unique_ptr<Component> TypeInfo::create() const {
  // Null when the type was built without a factory, which canCreate() tells beforehand; otherwise
  // the caller owns the new component.
  return factory_ ? factory_() : nullptr;
}

const FieldInfo* TypeInfo::field(std::string_view name) const {
  // A linear search in the order of registration, so the first of two equal names wins. The result
  // points into the vector and would dangle if a field were added later.
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const StaticFieldInfo* TypeInfo::staticField(std::string_view name) const {
  for (const auto& f : statics_)
    if (f.name == name) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view name) const {
  for (const auto& o : ops_)
    if (o.name == name) return &o;
  return nullptr;
}

std::string FieldShape::describe() const {
  switch (kind) {
    case FieldKind::Bool:
      return "true or false";
    case FieldKind::Int:
      return "a whole number";
    case FieldKind::Float:
      return "a number";
    case FieldKind::String:
      return "a text";
    case FieldKind::Vec3:
      return "[x, y, z]";
    case FieldKind::Color:
      return "a colour [r, g, b] or [r, g, b, a]";
    case FieldKind::ObjectRef:
      return "an object path";
    case FieldKind::ComponentRef:
      return "the path of an object with " + refType().name();
    case FieldKind::List:
      // Recurses into the element, so a list of floats reads "a list of a number". A List shape
      // must have its element set and a ComponentRef its refType, as neither is checked.
      return "a list of " + element->describe();
    case FieldKind::Binding:
      return "a binding {\"target\", \"component\", \"call\", \"arg\"}";
  }
  return "a value";
}

const char* toString(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "a whole number";
    case ArgKind::Float:
      return "a number";
    case ArgKind::Bool:
      return "true or false";
    case ArgKind::String:
      return "a text";
  }
  return "?";
}

namespace detail {

std::string outOfRange(const Value& got, double lowest, double highest) {
  // Whole numbers are printed as integers because a double is exact just up to 2^53:
  // 9007199254740993 would come out ending in 2.
  const std::string value =
      got.is<int64_t>() ? std::to_string(got.as<int64_t>()) : fmt::format("{}", got.number());
  return fmt::format("{} is out of range ({} to {})", value, lowest, highest);
}

std::string expected(const char* what, const Value& got) {
  // Stays "nothing" when no test below matches, as for a null value.
  const char* kind = "nothing";
  if (got.is<bool>()) kind = "true/false";
  if (got.is<int64_t>()) kind = "a whole number";
  if (got.is<double>()) kind = "a number";
  if (got.is<std::string>()) kind = "a text";
  if (got.is<Vec3>()) kind = "a vector";
  if (got.is<Color>()) kind = "a colour";
  if (got.is<Handle<GameObject>>()) kind = "an object";
  if (got.is<ValueList>()) kind = "a list";
  return std::string("expected ") + what + ", got " + kind;
}

std::string setComponentRef(Handle<GameObject> object, const TypeInfo& type, HandleId& out) {
  GameObject* o = object.get();
  // No object means the reference is cleared, which counts as success. On the failure at the end,
  // out is left untouched.
  if (!o) {
    out = {};
    return {};
  }
  // Takes the first component whose table is this very one; typeOf keeps a single TypeInfo per
  // class, so comparing addresses is enough.
  for (const auto& c : o->components())
    if (&c->type() == &type) {
      out = c->handleId();
      return {};
    }
  // Accept a subclass too.
  return "\"" + o->path() + "\" has no " + type.name();
}

Handle<GameObject> ownerOf(HandleId component) {
  // The cast is unchecked, so the id must be a component's. An id that is no longer found gives an
  // empty handle.
  auto* c = static_cast<Component*>(HandleRegistry::instance().find(component));
  return c ? Handle<GameObject>(&c->gameObject()) : Handle<GameObject>();
}

}  // namespace detail

TypeRegistry& TypeRegistry::instance() {
  // Not deleted, so it can still be used while other statics are destroyed at exit.
  static TypeRegistry* registry = new TypeRegistry();
  return *registry;
}

void TypeRegistry::add(const TypeInfo& type) {
  // Stores the pointer, so the type must outlive the registry. A second type with the same name
  // replaces the first.
  types_[type.name()] = &type;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, t] : types_) out.push_back(t);
  return out;
}

}  // namespace platform
