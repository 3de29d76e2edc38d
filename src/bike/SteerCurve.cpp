/*
 * Evaluates a piecewise linear curve and converts it to and from reflected values. The constructor
 * sorts the keys, and evaluate relies on that order for its end checks and its binary search. The
 * field traits describe the curve as a list of number lists, and loading goes back through the
 * constructor.
 */
#include "bike/SteerCurve.h"

#include <algorithm>

SteerCurve::SteerCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
  // Keys with equal input keep their given order. Between the ends, such a pair makes a step, and
  // the later key's value holds at the step itself.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Key& l, const Key& r) { return l.time < r.time; });
}

float SteerCurve::evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key past `time`; the one before it is at or below, so the span is never empty.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
  const Key& hi = *next;
  const Key& lo = *(next - 1);
  // Keys (0, 40) and (100, 10) at input 25 give f = 0.25 and the result 32.5.
  float f = (time - lo.time) / (hi.time - lo.time);
  return lo.value + (hi.value - lo.value) * f;
}

namespace platform {

FieldShape FieldTraits<SteerCurve>::shape() {
  FieldShape key{FieldKind::List};
  key.element = std::make_shared<FieldShape>(FieldShape{FieldKind::Float});
  FieldShape s{FieldKind::List};
  s.element = std::make_shared<FieldShape>(key);
  return s;
}

Value FieldTraits<SteerCurve>::get(const SteerCurve& curve) {
  ValueList out;
  for (const SteerCurve::Key& k : curve.keys())
    out.push_back(ValueList{Value(k.time), Value(k.value)});
  return out;
}

std::string FieldTraits<SteerCurve>::set(SteerCurve& curve, const Value& v) {
  if (!v.is<ValueList>()) return detail::expected("a list of [input, output] keys", v);
  std::vector<SteerCurve::Key> keys;
  const ValueList& list = v.as<ValueList>();
  for (size_t i = 0; i < list.size(); ++i) {
    const Value& item = list[i];
    if (!item.is<ValueList>() || item.as<ValueList>().size() != 2 ||
        !item.as<ValueList>()[0].isNumber() || !item.as<ValueList>()[1].isNumber())
      return "key " + std::to_string(i) + ": " + detail::expected("[input, output]", item);
    keys.push_back({static_cast<float>(item.as<ValueList>()[0].number()),
                    static_cast<float>(item.as<ValueList>()[1].number())});
  }
  // Assigned only after the whole list has passed, so an error leaves the old curve in place.
  curve = SteerCurve(std::move(keys));
  return {};
}

}  // namespace platform
