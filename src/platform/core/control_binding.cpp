/*
 * Validates a stored link to an operation against the live objects, then makes the call. fire()
 * goes on only when checkBinding() returns an empty string, which is why the lookups it repeats
 * can be dereferenced without null tests. Bindings in a list run in order, and one that is refused
 * is logged without stopping those after it.
 */
#include "platform/core/control_binding.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {

namespace {
const char* argName(const Value& v) {
  if (v.isNull()) return "no argument";
  if (v.is<bool>()) return "true or false";
  if (v.is<int64_t>()) return "a whole number";
  if (v.is<double>()) return "a number";
  if (v.is<std::string>()) return "a text";
  return "an unsupported value";
}

bool argFits(ArgKind kind, const Value& v) {
  switch (kind) {
    case ArgKind::None:
      return true;  // a stray argument is ignored, as the editor does
    case ArgKind::Int:
      return v.is<int64_t>();
    case ArgKind::Float:
      return v.isNumber();
    case ArgKind::Bool:
      return v.is<bool>();
    case ArgKind::String:
      return v.is<std::string>();
  }
  return false;
}
}  // namespace

std::string checkBinding(const ControlBinding& b) {
  GameObject* target = b.target.get();
  if (!target) return "the binding has no target object";
  // The object's own operation is matched before the type registry is asked. Its argument must be
  // a bool, so a binding with no argument is refused here.
  if (b.component == "GameObject") {
    if (b.operation != "SetActive") return "GameObject has only SetActive";
    if (!b.argument.is<bool>()) return "SetActive takes true or false";
    return {};
  }
  const TypeInfo* type = TypeRegistry::instance().find(b.component);
  if (!type) return "unknown component type \"" + b.component + "\"";
  // getComponent() skips components that are being destroyed, so a binding to one of those is
  // reported as missing.
  if (!target->getComponent(*type)) return "\"" + target->path() + "\" has no " + b.component;
  const OpInfo* op = type->op(b.operation);
  if (!op) return b.component + " has no operation \"" + b.operation + "\"";
  if (!argFits(op->arg, b.argument))
    return b.component + "." + b.operation + " takes " + toString(op->arg) + ", not " +
           argName(b.argument);
  return {};
}

void fire(const ControlBinding& b) {
  std::string why = checkBinding(b);
  if (!why.empty()) {
    log::error("control binding skipped: {}", why);
    return;
  }
  GameObject& target = *b.target.get();
  if (b.component == "GameObject") {
    target.setActive(b.argument.as<bool>());
    return;
  }
  // Keep these lookups the same as those in checkBinding(): a case it lets through but this code
  // cannot find would dereference null.
  const TypeInfo& type = *TypeRegistry::instance().find(b.component);
  Component& c = *target.getComponent(type);
  // The call can still return an error of its own after the checks pass, so that is logged too.
  std::string err = type.op(b.operation)->call(c, b.argument);
  if (!err.empty()) log::error("control binding {}.{}: {}", b.component, b.operation, err);
}

void fireAll(const std::vector<ControlBinding>& bindings) {
  // A binding may change the list's owner (a panel hiding itself): work on a copy.
  std::vector<ControlBinding> copy = bindings;
  for (const auto& b : copy) fire(b);
}

}  // namespace platform
