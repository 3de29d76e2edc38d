/*
 * Converts between JSON and the engine's Value in both directions. Reading is strict: jsonToValue
 * follows a FieldShape down through lists and bindings, carries a JSON pointer to the current
 * spot, and throws a ConvertError with that pointer at the first mismatch. Object paths become
 * handles through the caller's PathResolver. Writing does not check the shape; it uses it to tell
 * bindings from plain lists, turns handles back into paths and shortens numbers.
 */
#include "content/value_json.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "platform/core/game_object.h"

namespace content {

using nlohmann::json;
using platform::FieldKind;
using platform::Value;
using Ptr = json::json_pointer;

namespace {

// Always throws, so the callers' checks can fall straight through to the code that relies on them.
[[noreturn]] void bad(const Ptr& at, const std::string& message) {
  throw ConvertError{at, message};
}

// Engine values are floats: a number beyond their range is an error, not a conversion.
float toFloat(const json& v, const Ptr& at) {
  const double d = v.get<double>();
  // The comparison is negated so that NaN, which compares false with everything, is rejected along
  // with numbers such as 1e39.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
    bad(at, fmt::format("{} is out of range for a float", v.dump()));
  return static_cast<float>(d);
}

Value color(const json& v, const Ptr& at) {
  const std::string want = "expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"";
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') bad(at, want);
    // The digits are checked before std::stoi sees them, because stoi would accept a sign or a
    // leading space, or stop early at a bad character.
    for (size_t i = 1; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) bad(at, want);
    // Reads two hex digits from position i. For "#ff8a24", byte(3) reads "8a", which is 138, and
    // returns about 0.54. Nine characters mean that alpha follows; otherwise it is 1.
    auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
    return platform::Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) bad(at, want);
  // A component of the wrong type is reported for the whole colour, while one out of float range
  // is reported at its own index. Values above 1 are accepted.
  for (const json& e : v)
    if (!e.is_number()) bad(at, want);
  return platform::Color{toFloat(v[0], at / 0), toFloat(v[1], at / 1), toFloat(v[2], at / 2),
                         v.size() == 4 ? toFloat(v[3], at / 3) : 1.0f};
}

// Serves object and component fields alike; both end up as the handle of the object at the path.
// JSON null and a path that the resolver marks as none both give an empty Value, not an error.
Value reference(const json& v, const Ptr& at, const PathResolver& resolve,
                const std::string& want) {
  if (v.is_null()) return Value();
  if (!v.is_string()) bad(at, "expected " + want);
  const Resolved r = resolve(v.get<std::string>());
  if (r.none) return Value();
  platform::GameObject* o = r.object;
  // The extra true, which bad() does not pass, lets the catcher tell a path that leads nowhere
  // from a value of the wrong type.
  if (!o) throw ConvertError{at, "no object at \"" + v.get<std::string>() + "\"", true};
  return Value(o->handle());
}

Value binding(const json& v, const Ptr& at, const PathResolver& resolve) {
  static const std::set<std::string> keys = {"target", "component", "call", "arg"};
  if (!v.is_object()) bad(at, "a binding is {\"target\", \"component\", \"call\", \"arg\"}");
  // Unknown keys are errors, so a typo such as "args" is reported at its own place instead of
  // silently dropping the argument.
  for (auto& [k, e] : v.items())
    if (!keys.count(k)) bad(at / k, "unknown binding key \"" + k + "\"");
  for (const char* k : {"target", "component", "call"})
    if (!v.contains(k) || !v[k].is_string())
      bad(at, std::string("a binding needs a text \"") + k + "\"");
  Value target = reference(v["target"], at / "target", resolve, "an object path");
  Value arg;
  if (v.contains("arg")) {
    const json& a = v["arg"];
    // The order of the tests matters: is_number_integer is also true for unsigned numbers, so
    // those above INT64_MAX must be caught first or they would wrap to negative. A missing or null
    // "arg" leaves the Value empty.
    if (a.is_boolean())
      arg = Value(a.get<bool>());
    else if (a.is_number_unsigned() && a.get<uint64_t>() > uint64_t{INT64_MAX})
      bad(at / "arg", a.dump() + " is out of range for a whole number");
    else if (a.is_number_integer())
      arg = Value(a.get<int64_t>());
    else if (a.is_number())
      arg = Value(a.get<double>());
    else if (a.is_string())
      arg = Value(a.get<std::string>());
    else if (!a.is_null())
      bad(at / "arg", "a binding's argument is a number, a text or true/false");
  }
  // The order target, component, call, arg is the layout that bindingToJson reads back by index,
  // and there are four entries even without an argument.
  return platform::ValueList{target, Value(v["component"].get<std::string>()),
                             Value(v["call"].get<std::string>()), arg};
}

Value convert(const json& v, const platform::FieldShape& shape, const PathResolver& resolve,
              const Ptr& at) {
  // Throws when called, which is why the cases below go on without an else or a break.
  auto want = [&] { bad(at, "expected " + shape.describe()); };
  switch (shape.kind) {
    case FieldKind::Bool:
      if (!v.is_boolean()) want();
      return Value(v.get<bool>());
    case FieldKind::Int:
      // A number written as 3.0 is not an integer to the JSON library and is refused here, whereas
      // a Float field accepts a plain 3.
      if (!v.is_number_integer()) want();
      if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT64_MAX})
        bad(at, v.dump() + " is out of range for a whole number");
      return Value(v.get<int64_t>());
    case FieldKind::Float:
      if (!v.is_number()) want();
      return Value(v.get<double>());
    case FieldKind::String:
      if (!v.is_string()) want();
      return Value(v.get<std::string>());
    case FieldKind::Vec3:
      if (!v.is_array() || v.size() != 3) want();
      for (const json& e : v)
        if (!e.is_number()) want();
      return Value(
          platform::Vec3{toFloat(v[0], at / 0), toFloat(v[1], at / 1), toFloat(v[2], at / 2)});
    case FieldKind::Color:
      return color(v, at);
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      return reference(v, at, resolve, shape.describe());
    case FieldKind::List: {
      if (!v.is_array()) want();
      platform::ValueList out;
      // Each element is converted by the list's element shape, with its index added to the
      // pointer, so an error in a nested list points to a place like /2/0. A List shape must have
      // its element set.
      for (size_t i = 0; i < v.size(); ++i)
        out.push_back(convert(v[i], *shape.element, resolve, at / i));
      return Value(std::move(out));
    }
    case FieldKind::Binding:
      return binding(v, at, resolve);
  }
  // Reached only by a kind that the switch does not handle. The return after it never runs; it is
  // there because the compiler cannot tell that the lambda throws.
  want();
  return Value();
}

}  // namespace

// Starts from the empty pointer, so positions in errors are relative to v, not to the document it
// came from.
Value jsonToValue(const json& v, const platform::FieldShape& shape, const PathResolver& resolve) {
  return convert(v, shape, resolve, Ptr());
}

namespace {
// Engine values are floats: print the shortest text that reads back as the same float.
double tidy(double d) {
  // The float 0.1 widens to 0.10000000149011612; printing it as a float gives "0.1", and that is
  // what gets written. The double 0.1 differs from its float and is returned unchanged. Doubles
  // too small for a float, such as 1e-50, become 0.
  float f = static_cast<float>(d);
  if (f == 0.0f) return 0.0;                  // no "-0"
  if (static_cast<double>(f) != d) return d;  // a genuine double
  return std::stod(fmt::format("{}", f));
}
}  // namespace

// A value without the four-entry layout is written as it is. An empty argument is left out, which
// binding() reads back as the same empty Value.
json bindingToJson(const Value& v) {
  if (!v.is<platform::ValueList>() || v.as<platform::ValueList>().size() != 4)
    return valueToJson(v);
  const auto& l = v.as<platform::ValueList>();
  json out = {
      {"target", valueToJson(l[0])}, {"component", valueToJson(l[1])}, {"call", valueToJson(l[2])}};
  if (!l[3].isNull()) out["arg"] = valueToJson(l[3]);
  return out;
}

// The shape is needed because a binding is stored as an ordinary list of four and would otherwise
// be written as an array. Lists recurse with their element shape so that bindings inside them are
// found too.
json valueToJson(const Value& v, const platform::FieldShape& shape) {
  if (shape.kind == FieldKind::Binding) return bindingToJson(v);
  if (shape.kind == FieldKind::List && shape.element && v.is<platform::ValueList>()) {
    json out = json::array();
    for (const Value& e : v.as<platform::ValueList>())
      out.push_back(valueToJson(e, *shape.element));
    return out;
  }
  return valueToJson(v);
}

json valueToJson(const Value& v) {
  return std::visit(
      [](const auto& x) -> json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, platform::Vec3>) {
          return json::array({tidy(x.x), tidy(x.y), tidy(x.z)});
        } else if constexpr (std::is_same_v<T, platform::Color>) {
          // Alpha is written even when the colour was read from three numbers, so [1, 0.5, 0]
          // comes back as [1, 0.5, 0, 1].
          return json::array({tidy(x.r), tidy(x.g), tidy(x.b), tidy(x.a)});
        } else if constexpr (std::is_same_v<T, platform::Handle<platform::GameObject>>) {
          // A handle that no longer yields an object is written as null, which reference() reads
          // as no object.
          platform::GameObject* o = x.get();
          return o ? json(o->path()) : json(nullptr);
        } else if constexpr (std::is_same_v<T, platform::ValueList>) {
          json out = json::array();
          for (const Value& e : x) out.push_back(valueToJson(e));
          return out;
        } else if constexpr (std::is_same_v<T, double>) {
          return tidy(x);
        } else {
          // The remaining types, such as booleans, whole numbers and text, convert to JSON
          // directly.
          return x;
        }
      },
      v.data);
}

}  // namespace content
