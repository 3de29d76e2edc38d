#include "platform/physics/wheel_friction_curve.h"

#include <cmath>

namespace platform {

namespace {
// Cubic Hermite from (x0, y0) slope m0 to (x1, y1) slope m1, at x in [x0, x1].
float hermite(float x, float x0, float y0, float m0, float x1, float y1, float m1) {
  float h = x1 - x0;
  float t = (x - x0) / h;
  float t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * m0 + (-2 * t3 + 3 * t2) * y1 +
         (t3 - t2) * h * m1;
}
}  // namespace

float WheelFrictionCurve::evaluate(float slip) const {
  float s = std::fabs(slip);
  float v;
  if (extremumSlip <= 0) {
    v = s < asymptoteSlip ? extremumValue : asymptoteValue;
  } else if (s < extremumSlip) {
    // Start slope 2·value/slip: the segment is then the parabola y = v·(1 − (1 − t)²), monotone.
    v = hermite(s, 0, 0, 2 * extremumValue / extremumSlip, extremumSlip, extremumValue, 0);
  } else if (s < asymptoteSlip) {
    v = hermite(s, extremumSlip, extremumValue, 0, asymptoteSlip, asymptoteValue, 0);
  } else {
    v = asymptoteValue;
  }
  return std::copysign(v * stiffness, slip);
}

namespace detail {
std::vector<float> numbersOf(const Value& v, size_t count, std::string& err) {
  std::vector<float> out;
  if (!v.is<ValueList>() || v.as<ValueList>().size() != count) {
    err = expected(count == 5 ? "a list of 5 numbers" : "a list of 3 numbers", v);
    return out;
  }
  for (const Value& e : v.as<ValueList>()) {
    if (!e.isNumber()) {
      err = expected("a number", e);
      return {};
    }
    out.push_back(static_cast<float>(e.number()));
  }
  return out;
}
}  // namespace detail

}  // namespace platform
