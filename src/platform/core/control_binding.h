#pragma once
// A control's link to an operation: "call this operation of that object's component with this
// argument". Content files write them; buttons and other controls fire them.

#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace platform {

struct ControlBinding {
  Handle<GameObject> target;
  // A component type name, or "GameObject" for the object's own SetActive(bool).
  std::string component;
  std::string operation;
  Value argument;
};

// Why the binding cannot fire on its current target, or empty when it can.
std::string checkBinding(const ControlBinding& binding);
// Logs and skips a binding that cannot fire (its target may have gone since it was made).
void fire(const ControlBinding& binding);
void fireAll(const std::vector<ControlBinding>& bindings);

template <>
struct FieldTraits<ControlBinding> {
  static FieldShape shape() { return {FieldKind::Binding}; }
  static Value get(const ControlBinding& b) {
    return ValueList{Value(b.target), Value(b.component), Value(b.operation), b.argument};
  }
  static std::string set(ControlBinding& f, const Value& v) {
    if (!v.is<ValueList>() || v.as<ValueList>().size() != 4) return "expected a binding";
    const ValueList& l = v.as<ValueList>();
    if (!l[1].is<std::string>() || !l[2].is<std::string>()) return "expected a binding";
    ControlBinding b;
    if (l[0].is<Handle<GameObject>>()) b.target = l[0].as<Handle<GameObject>>();
    b.component = l[1].as<std::string>();
    b.operation = l[2].as<std::string>();
    b.argument = l[3];
    f = std::move(b);
    return {};
  }
};

}  // namespace platform
