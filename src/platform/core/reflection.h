/*
 * Builds one table per component class that maps names to typed getters, setters and calls, so
 * callers can work on a plain Component with a Value. The first typeOf<T>() creates the TypeInfo,
 * lets T::reflect fill it through a TypeBuilder, and keeps it for the rest of the process.
 * TypeBuilder picks a FieldTraits by the member's C++ type; the trait supplies the shape, the
 * conversion to Value and the checked conversion back. Errors travel as strings, empty meaning
 * success. A class can be found by name after TypeRegistry::add has been called for it.
 */
#pragma once
// Per-type field and operation tables, so content files set fields, controls bind operations,
// delayed calls resolve by method name and kestrova-sim reads, writes and calls them.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/value.h"

namespace platform {

// Declarations are enough for the tables, which handle components by reference or pointer. The
// TypeBuilder templates cast a Component to its class, so the full definitions must be visible
// where those are instantiated.
class Component;
class TypeInfo;

// A new kind also needs a case in FieldShape::describe, or it is described as just "a value".
enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec3,
  Color,
  ObjectRef,
  ComponentRef,
  List,
  Binding
};

// The shape nests for lists: a vector of vectors of floats is List, List, Float. The element sits
// behind a shared pointer because a struct cannot contain itself, and copies of a shape share it.
struct FieldShape {
  FieldKind kind = FieldKind::Int;
  // ComponentRef: the referenced component type (resolved lazily so types may refer to each other).
  const TypeInfo& (*refType)() = nullptr;
  // List: the element shape.
  std::shared_ptr<const FieldShape> element;
  std::string describe() const;
};

// Setters return an empty string on success, or why the value does not fit.
struct FieldInfo {
  std::string name;
  FieldShape shape;
  // Both functions cast the component to the class that registered the field without checking, so
  // pass a component of that class or one derived from it.
  std::function<Value(const Component&)> get;
  std::function<std::string(Component&, const Value&)> set;
};

// A class-level value that outlives scenes.
struct StaticFieldInfo {
  std::string name;
  FieldShape shape;
  std::function<Value()> get;
  std::function<std::string(const Value&)> set;
};

enum class ArgKind { None, Int, Float, Bool, String };

// The per-frame hooks, as bits: the World calls a hook only on components whose class overrides
// it.
namespace frame_hooks {
// Separate bits, so a set of hooks is their sum: physics step and late frame give 1 + 4 = 5, and
// kAll is 7. A new hook needs its own bit here, a place in kAll and a test in KESTROVA_COMPONENT.
inline constexpr uint8_t kPhysicsStep = 1;
inline constexpr uint8_t kFrame = 2;
inline constexpr uint8_t kLateFrame = 4;
inline constexpr uint8_t kAll = kPhysicsStep | kFrame | kLateFrame;
}  // namespace frame_hooks

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // With ArgKind::None the value is ignored. Otherwise it is checked before the method runs, so a
  // non-empty result means the method was not called.
  std::function<std::string(Component&, const Value&)> call;
};

// Filled once inside typeOf and handed out as const from then on. That keeps the pointers returned
// by field, op and staticField valid, since the vectors no longer grow.
class TypeInfo {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  TypeInfo(std::string name, Factory factory) : name_(std::move(name)), factory_(factory) {}

  const std::string& name() const { return name_; }
  bool canCreate() const { return factory_ != nullptr; }
  std::unique_ptr<Component> create() const;
  const FieldInfo* field(std::string_view name) const;
  const OpInfo* op(std::string_view name) const;
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OpInfo>& ops() const { return ops_; }
  const StaticFieldInfo* staticField(std::string_view name) const;
  const std::vector<StaticFieldInfo>& staticFields() const { return statics_; }

  // The per-frame hooks an object of class `cls` overrides. Only the class that names this type
  // is known; for any other (a subclass that does not name itself) every hook counts.
  uint8_t frameHooksOf(const std::type_info& cls) const {
    // A subclass without its own KESTROVA_COMPONENT inherits type(), so it arrives here with its
    // base's table but a different cls. It may override hooks the base does not, hence kAll: a
    // needless call is harmless, a missed one would lose behaviour.
    return cls_ && *cls_ == cls ? frameHooks_ : frame_hooks::kAll;
  }
  void setFrameHooks(const std::type_info& cls, uint8_t hooks) {
    cls_ = &cls;
    frameHooks_ = hooks;
  }

  void addField(FieldInfo f) { fields_.push_back(std::move(f)); }
  void addStatic(StaticFieldInfo f) { statics_.push_back(std::move(f)); }
  void addOp(OpInfo o) { ops_.push_back(std::move(o)); }

 private:
  std::string name_;
  Factory factory_;
  std::vector<FieldInfo> fields_;
  std::vector<OpInfo> ops_;
  std::vector<StaticFieldInfo> statics_;
  // Null until setFrameHooks runs, and until then every class gets all hooks. Keeping the address
  // is fine because type_info objects live as long as the program.
  const std::type_info* cls_ = nullptr;
  uint8_t frameHooks_ = frame_hooks::kAll;
};

const char* toString(ArgKind kind);

// ---- conversions between C++ fields and Values ----------------------------------------------

template <class T, class = void>
struct FieldTraits;

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};

namespace detail {
std::string expected(const char* what, const Value& got);
std::string outOfRange(const Value& got, double lowest, double highest);

// Whether a number fits T without loss of range (no undefined conversion).
template <class T>
bool fits(const Value& v) {
  // Converting a double beyond the target's range is undefined in C++, so it is tested first: 1e39
  // fails for float, whose limit is about 3.4e38. Infinities and NaN fail too.
  if constexpr (std::is_floating_point_v<T>) {
    const double d = v.number();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
  } else {
    // The value must already hold an int64_t; the setters test that before they ask for the range.
    const int64_t i = v.as<int64_t>();
    using L = std::numeric_limits<T>;
    if constexpr (std::is_unsigned_v<T>) {
      // The sign is tested before the cast. For uint64_t, -1 would otherwise turn into the largest
      // value and pass.
      return i >= 0 && static_cast<uint64_t>(i) <= static_cast<uint64_t>(L::max());
    } else {
      return i >= static_cast<int64_t>(L::lowest()) && i <= static_cast<int64_t>(L::max());
    }
  }
}
template <class T>
std::string rangeError(const Value& v) {
  return outOfRange(v, static_cast<double>(std::numeric_limits<T>::lowest()),
                    static_cast<double>(std::numeric_limits<T>::max()));
}
std::string setComponentRef(Handle<GameObject> object, const TypeInfo& type, HandleId& out);
Handle<GameObject> ownerOf(HandleId component);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static FieldShape shape() { return {FieldKind::Bool}; }
  static Value get(const bool& v) { return v; }
  static std::string set(bool& f, const Value& v) {
    if (!v.is<bool>()) return detail::expected("true or false", v);
    f = v.as<bool>();
    return {};
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static FieldShape shape() { return {FieldKind::Int}; }
  static Value get(const T& v) { return static_cast<int64_t>(v); }
  static std::string set(T& f, const Value& v) {
    if (!v.is<int64_t>()) return detail::expected("a whole number", v);
    // For a uint8_t field 255 passes, while 256 returns an error instead of wrapping to 0. The
    // field keeps its old value on any error.
    if (!detail::fits<T>(v)) return detail::rangeError<T>(v);
    f = static_cast<T>(v.as<int64_t>());
    return {};
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static FieldShape shape() { return {FieldKind::Int}; }
  static Value get(const T& v) { return static_cast<int64_t>(v); }
  static std::string set(T& f, const Value& v) {
    if (!v.is<int64_t>()) return detail::expected("a whole number", v);
    // The range is that of the underlying type, not of the named enumerators, so code that
    // switches on such a field must cope with other numbers.
    if (!detail::fits<std::underlying_type_t<T>>(v))
      return detail::rangeError<std::underlying_type_t<T>>(v);
    f = static_cast<T>(v.as<int64_t>());
    return {};
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static FieldShape shape() { return {FieldKind::Float}; }
  static Value get(const T& v) { return static_cast<double>(v); }
  static std::string set(T& f, const Value& v) {
    if (!v.isNumber()) return detail::expected("a number", v);
    // The range is checked, not the precision: 0.1 is stored in a float field as the nearest
    // float.
    if (!detail::fits<T>(v)) return detail::rangeError<T>(v);
    f = static_cast<T>(v.number());
    return {};
  }
};

template <>
struct FieldTraits<std::string> {
  static FieldShape shape() { return {FieldKind::String}; }
  static Value get(const std::string& v) { return v; }
  static std::string set(std::string& f, const Value& v) {
    if (!v.is<std::string>()) return detail::expected("a text", v);
    f = v.as<std::string>();
    return {};
  }
};

template <>
struct FieldTraits<Vec3> {
  static FieldShape shape() { return {FieldKind::Vec3}; }
  static Value get(const Vec3& v) { return v; }
  static std::string set(Vec3& f, const Value& v) {
    if (!v.is<Vec3>()) return detail::expected("a vector [x, y, z]", v);
    f = v.as<Vec3>();
    return {};
  }
};

// Rotations are read and written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
  static FieldShape shape() { return {FieldKind::Vec3}; }
  // The angles are recomputed from the quaternion, so they may differ from those written. With
  // eulerAngles in [0, 360), a heading written as -90 reads back as 270.
  static Value get(const Quat& v) { return v.eulerAngles(); }
  static std::string set(Quat& f, const Value& v) {
    if (!v.is<Vec3>()) return detail::expected("angles [pitch, heading, roll]", v);
    f = Quat::euler(v.as<Vec3>());
    return {};
  }
};

template <>
struct FieldTraits<Color> {
  static FieldShape shape() { return {FieldKind::Color}; }
  static Value get(const Color& v) { return v; }
  static std::string set(Color& f, const Value& v) {
    if (!v.is<Color>()) return detail::expected("a colour [r, g, b, a]", v);
    f = v.as<Color>();
    return {};
  }
};

template <>
struct FieldTraits<Handle<GameObject>> {
  static FieldShape shape() { return {FieldKind::ObjectRef}; }
  static Value get(const Handle<GameObject>& v) { return v; }
  static std::string set(Handle<GameObject>& f, const Value& v) {
    // Null clears the reference; it is not a type error. The component handles below follow the
    // same rule.
    if (v.isNull()) {
      f = {};
      return {};
    }
    if (!v.is<Handle<GameObject>>()) return detail::expected("an object path", v);
    f = v.as<Handle<GameObject>>();
    return {};
  }
};

template <class T>
requires(!std::is_same_v<T, GameObject>) struct FieldTraits<Handle<T>> {
  // Stores the address of staticType without calling it. Calling it while tables are being built
  // could re-enter a typeOf that is still initialising, for example when a class holds a handle to
  // its own type.
  static FieldShape shape() { return {FieldKind::ComponentRef, &T::staticType}; }
  // Reads as the owning object, not the component. If that object has several components of type
  // T, writing the value back selects the first of them, which need not be the one read.
  static Value get(const Handle<T>& v) { return detail::ownerOf(v.id()); }
  static std::string set(Handle<T>& f, const Value& v) {
    if (v.isNull()) {
      f = {};
      return {};
    }
    if (!v.is<Handle<GameObject>>()) return detail::expected("an object path", v);
    HandleId id;
    std::string err = detail::setComponentRef(v.as<Handle<GameObject>>(), T::staticType(), id);
    // The handle changes on success only. A handle to an object that is gone also succeeds and
    // clears it, because the id comes back empty.
    if (err.empty()) f = Handle<T>::fromId(id);
    return err;
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static FieldShape shape() {
    FieldShape s{FieldKind::List};
    // Asks the element's own trait, so any element type with a FieldTraits works, including
    // another vector.
    s.element = std::make_shared<FieldShape>(FieldTraits<E>::shape());
    return s;
  }
  static Value get(const std::vector<E>& v) {
    ValueList out;
    out.reserve(v.size());
    for (const E& e : v) out.push_back(FieldTraits<E>::get(e));
    return out;
  }
  static std::string set(std::vector<E>& f, const Value& v) {
    if (!v.is<ValueList>()) return detail::expected("a list", v);
    // Built aside and moved in at the end, so one bad item leaves the whole list as it was. The
    // new list replaces the old one rather than adding to it, and an empty list empties the field.
    std::vector<E> out(v.as<ValueList>().size());
    for (size_t i = 0; i < out.size(); ++i) {
      // A local element is needed because the items of std::vector<bool> are proxies that cannot
      // bind to the bool& the trait takes. It also means E must be default constructible.
      E e{};
      std::string err = FieldTraits<E>::set(e, v.as<ValueList>()[i]);
      // The index counts from 0 and nests: a text as the third number gives "item 2: expected a
      // number, got a text".
      if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
      out[i] = std::move(e);
    }
    f = std::move(out);
    return {};
  }
};

// ---- building a type's tables ---------------------------------------------------------------

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& field(std::string name, M C::*member) {
    // The lambdas capture the member pointer, not an object, so one entry serves every instance of
    // C.
    FieldInfo f;
    f.name = std::move(name);
    f.shape = FieldTraits<M>::shape();
    f.get = [member](const Component& c) {
      return FieldTraits<M>::get(static_cast<const C&>(c).*member);
    };
    f.set = [member](Component& c, const Value& v) {
      return FieldTraits<M>::set(static_cast<C&>(c).*member, v);
    };
    info_.addField(std::move(f));
    return *this;
  }

  // A member reached through member structs, named "outer.inner" by convention:
  // t.field("bikeSetting.springs", &Bike::bikeSetting, &BikeSetting::springs).
  template <class S, class P1, class... Rest>
  TypeBuilder& field(std::string name, S C::*first, P1 second, Rest... rest) {
    using M = std::remove_cvref_t<decltype(reach(std::declval<C&>(), first, second, rest...))>;
    // M is the type at the end of the chain, with reference and const removed so that it matches a
    // FieldTraits. The dotted name is just a key; the pointers decide which member is reached.
    FieldInfo f;
    f.name = std::move(name);
    f.shape = FieldTraits<M>::shape();
    f.get = [=](const Component& c) {
      return FieldTraits<M>::get(
          reach(const_cast<C&>(static_cast<const C&>(c)), first, second, rest...));
    };
    f.set = [=](Component& c, const Value& v) {
      return FieldTraits<M>::set(reach(static_cast<C&>(c), first, second, rest...), v);
    };
    info_.addField(std::move(f));
    return *this;
  }

  // A class-level value that outlives scenes (race state, the menu's chosen level).
  template <class M>
  TypeBuilder& staticField(std::string name, M* value) {
    // Keeps the raw pointer in a table that is not freed, so the value should have static storage.
    // No component is needed to read or write it.
    StaticFieldInfo f;
    f.name = std::move(name);
    f.shape = FieldTraits<M>::shape();
    f.get = [value]() { return FieldTraits<M>::get(*value); };
    f.set = [value](const Value& v) { return FieldTraits<M>::set(*value, v); };
    info_.addStatic(std::move(f));
    return *this;
  }

  // A field backed by accessors (for state that must react when written).
  template <class M>
  TypeBuilder& property(std::string name, M (C::*getter)() const, void (C::*setter)(M)) {
    // Getter and setter must agree exactly on M, which is deduced from both; a setter that takes a
    // const reference does not match.
    FieldInfo f;
    f.name = std::move(name);
    f.shape = FieldTraits<M>::shape();
    f.get = [getter](const Component& c) {
      return FieldTraits<M>::get((static_cast<const C&>(c).*getter)());
    };
    f.set = [setter](Component& c, const Value& v) {
      // Converted into a temporary first, so the setter does not run for a value that does not
      // fit. The setter returns nothing and so cannot refuse a value itself.
      M m{};
      std::string err = FieldTraits<M>::set(m, v);
      if (err.empty()) (static_cast<C&>(c).*setter)(std::move(m));
      return err;
    };
    info_.addField(std::move(f));
    return *this;
  }

  // The overload, and with it the ArgKind and the checks, follows from the method's parameter
  // type. Methods with other parameters or a result do not match any of them.
  TypeBuilder& op(std::string name, void (C::*fn)()) {
    info_.addOp({std::move(name), ArgKind::None, [fn](Component& c, const Value&) {
                   (static_cast<C&>(c).*fn)();
                   return std::string();
                 }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (C::*fn)(int)) {
    info_.addOp({std::move(name), ArgKind::Int, [fn](Component& c, const Value& v) {
                   if (!v.is<int64_t>()) return detail::expected("a whole number", v);
                   // Checked before narrowing: 3000000000 fits int64_t but not a 32-bit int, so it
                   // is reported and the method is not called.
                   if (!detail::fits<int>(v)) return detail::rangeError<int>(v);
                   (static_cast<C&>(c).*fn)(static_cast<int>(v.as<int64_t>()));
                   return std::string();
                 }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (C::*fn)(float)) {
    info_.addOp({std::move(name), ArgKind::Float, [fn](Component& c, const Value& v) {
                   if (!v.isNumber()) return detail::expected("a number", v);
                   if (!detail::fits<float>(v)) return detail::rangeError<float>(v);
                   (static_cast<C&>(c).*fn)(static_cast<float>(v.number()));
                   return std::string();
                 }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (C::*fn)(bool)) {
    info_.addOp({std::move(name), ArgKind::Bool, [fn](Component& c, const Value& v) {
                   if (!v.is<bool>()) return detail::expected("true or false", v);
                   (static_cast<C&>(c).*fn)(v.as<bool>());
                   return std::string();
                 }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (C::*fn)(std::string)) {
    info_.addOp({std::move(name), ArgKind::String, [fn](Component& c, const Value& v) {
                   if (!v.is<std::string>()) return detail::expected("a text", v);
                   (static_cast<C&>(c).*fn)(v.as<std::string>());
                   return std::string();
                 }});
    return *this;
  }

 private:
  template <class O, class P>
  static auto& reach(O& o, P p) {
    // Ends the recursion. Returning auto& matters: a copy would make setters write to a temporary
    // instead of the component.
    return o.*p;
  }
  template <class O, class P, class... Rest>
  static auto& reach(O& o, P p, Rest... rest) {
    // Takes one step inwards and passes on the remaining pointers. For "bikeSetting.springs" the
    // first step gives the bikeSetting struct, the second its springs.
    return reach(o.*p, rest...);
  }
  TypeInfo& info_;
};

// Gives the same object for the same T on each call, which the address comparison in
// setComponentRef depends on. C++ runs the initialiser once even when threads race to it.
template <class T>
const TypeInfo& typeOf() {
  static TypeInfo* info = [] {
    TypeInfo::Factory factory = nullptr;
    // Abstract classes and those without a default constructor keep a null factory: they still
    // have tables, but create() returns null.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      factory = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    auto* made = new TypeInfo(T::kTypeName, factory);
    TypeBuilder<T> builder(*made);
    // A class without reflect just gets empty tables. A reflect that is not accessible from here,
    // or cannot take the builder, counts as absent too, with no compile error.
    if constexpr (requires { T::reflect(builder); }) T::reflect(builder);
    // Records the mask with the exact class it was worked out for, as frameHooksOf compares
    // against it. A class that overrides onFrame alone gets 2.
    if constexpr (requires { T::overriddenFrameHooks(); })
      made->setFrameHooks(typeid(T), T::overriddenFrameHooks());
    return made;
  }();
  return *info;
}

// Every type content can name. Filled by explicit registration calls at start-up.
class TypeRegistry {
 public:
  static TypeRegistry& instance();
  template <class T>
  void add() {
    // Builds the table if this is its first use, so T::reflect may run during registration.
    add(typeOf<T>());
  }
  void add(const TypeInfo& type);
  const TypeInfo* find(std::string_view name) const;
  // Ordered by name, since the map is sorted; the pointers stay owned by typeOf.
  std::vector<const TypeInfo*> all() const;

 private:
  // The transparent std::less<> lets find search with a string_view without building a
  // std::string.
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

// Inside a component class: names the type and hooks it into reflection. A hook the class (or
// a base) overrides has a pointer-to-member type of that class, not of Component.
#define KESTROVA_COMPONENT(T)                                                       \
 public:                                                                            \
  static constexpr const char* kTypeName = #T;                                      \
  static const ::platform::TypeInfo& staticType() {                                 \
    return ::platform::typeOf<T>();                                                 \
  }                                                                                 \
  const ::platform::TypeInfo& type() const override {                               \
    return staticType();                                                            \
  }                                                                                 \
  static constexpr uint8_t overriddenFrameHooks() {                                 \
    using Hook = void (::platform::Component::*)();                                 \
    namespace h = ::platform::frame_hooks;                                          \
    return static_cast<uint8_t>(                                                    \
        (std::is_same_v<decltype(&T::onPhysicsStep), Hook> ? 0 : h::kPhysicsStep) | \
        (std::is_same_v<decltype(&T::onFrame), Hook> ? 0 : h::kFrame) |             \
        (std::is_same_v<decltype(&T::onLateFrame), Hook> ? 0 : h::kLateFrame));     \
  }                                                                                 \
                                                                                    \
 private:

}  // namespace platform
