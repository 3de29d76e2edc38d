#pragma once
// Tyre force against slip: rises from (0, 0) to (extremumSlip, extremumValue) where it is flat,
// eases to (asymptoteSlip, asymptoteValue), flat there, and stays constant beyond. Both pieces
// are cubic Hermite segments. Values are multiples of the tyre's load.

#include "platform/core/reflection.h"

namespace platform {

struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  // Force per unit load at |slip| (times stiffness), odd in slip.
  float evaluate(float slip) const;
  constexpr bool operator==(const WheelFrictionCurve&) const = default;
};

// The spring of a wheel's suspension; targetPosition is the rest point along the travel,
// 0 fully extended, 1 fully compressed.
struct JointSpring {
  float spring = 35000.0f;
  float damper = 4500.0f;
  float targetPosition = 0.5f;
  constexpr bool operator==(const JointSpring&) const = default;
};

namespace detail {
std::vector<float> numbersOf(const Value& v, size_t count, std::string& err);
}

// Content writes both as lists of numbers in declaration order.
template <>
struct FieldTraits<WheelFrictionCurve> {
  static FieldShape shape() {
    FieldShape s{FieldKind::List};
    s.element = std::make_shared<FieldShape>(FieldShape{FieldKind::Float});
    return s;
  }
  static Value get(const WheelFrictionCurve& c) {
    return ValueList{c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue,
                     c.stiffness};
  }
  static std::string set(WheelFrictionCurve& c, const Value& v) {
    std::string err;
    auto n = detail::numbersOf(v, 5, err);
    if (err.empty()) c = {n[0], n[1], n[2], n[3], n[4]};
    return err;
  }
};

template <>
struct FieldTraits<JointSpring> {
  static FieldShape shape() { return FieldTraits<WheelFrictionCurve>::shape(); }
  static Value get(const JointSpring& s) { return ValueList{s.spring, s.damper, s.targetPosition}; }
  static std::string set(JointSpring& s, const Value& v) {
    std::string err;
    auto n = detail::numbersOf(v, 3, err);
    if (err.empty()) s = {n[0], n[1], n[2]};
    return err;
  }
};

}  // namespace platform
