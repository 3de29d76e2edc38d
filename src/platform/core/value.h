#pragma once
// A dynamically typed field value: what content files, scenarios and delayed calls pass through
// reflection.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

class GameObject;

struct Value;
using ValueList = std::vector<Value>;

struct Value {
  // A reference is carried as the object it names; component references resolve on that object.
  using Data = std::variant<std::monostate, bool, int64_t, double, std::string, Vec3, Color,
                            Handle<GameObject>, ValueList>;
  Data data;

  Value() = default;
  Value(bool v) : data(v) {}
  Value(int v) : data(static_cast<int64_t>(v)) {}
  Value(int64_t v) : data(v) {}
  Value(float v) : data(static_cast<double>(v)) {}
  Value(double v) : data(v) {}
  Value(const char* v) : data(std::string(v)) {}
  Value(std::string v) : data(std::move(v)) {}
  Value(Vec3 v) : data(v) {}
  Value(Color v) : data(v) {}
  Value(Handle<GameObject> v) : data(v) {}
  Value(ValueList v) : data(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(data); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(data);
  }
  template <class T>
  const T& as() const {
    return std::get<T>(data);
  }
  // Numeric reads accept either number kind.
  bool isNumber() const { return is<int64_t>() || is<double>(); }
  double number() const {
    return is<int64_t>() ? static_cast<double>(as<int64_t>()) : as<double>();
  }
};

}  // namespace platform
