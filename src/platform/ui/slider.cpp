/*
 * Keeps a number inside a range, moves the fill and handle to match and tells the bindings. The
 * setters for value, range and rounding lead to changeTo, which fits, compares, places and fires
 * in that order. Before onCreated the settings are only stored, so they may arrive in any order.
 */
#include "platform/ui/slider.h"

#include <cmath>

namespace platform {

void Slider::reflect(TypeBuilder<Slider>& t) {
  t.property("minValue", &Slider::minValue, &Slider::setMinValue)
      .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
      .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
      .property("value", &Slider::value, &Slider::setValue)
      .field("interactable", &Slider::interactable)
      .field("direction", &Slider::direction)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged)
      .op("setValue", &Slider::setValue)
      .op("setNormalizedValue", &Slider::setNormalizedValue)
      .op("slideTo", &Slider::slideTo);
}

float Slider::fit(float v) const {
  // A reversed range is read with its ends swapped rather than rejected.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = mathf::clamp(v, lo, hi);
  // Rounding can leave the range, hence the second clamp: in 0 to 2.6, the value 2.6 rounds to 3
  // and is brought back to 2.
  if (whole_) v = mathf::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::setMinValue(float v) {
  min_ = v;
  refit();
}
void Slider::setMaxValue(float v) {
  max_ = v;
  refit();
}
void Slider::setWholeNumbers(bool on) {
  whole_ = on;
  refit();
}

void Slider::refit() {
  if (live_) changeTo(value_, true);
}

void Slider::setValue(float v) {
  changeTo(v, true);
}
void Slider::setValueWithoutNotify(float v) {
  changeTo(v, false);
}

float Slider::normalizedValue() const {
  // Avoids a division by zero. A reversed range needs no case of its own: from 10 down to 0, the
  // value 2.5 gives (2.5 - 10) / (0 - 10) = 0.75.
  if (min_ == max_) return 0;
  return mathf::clamp01((value() - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float t) {
  setValue(mathf::lerpUnclamped(min_, max_, mathf::clamp01(t)));
}

void Slider::slideTo(float t) {
  if (interactable && isActiveAndEnabled()) setNormalizedValue(t);
}

void Slider::onCreated() {
  live_ = true;
  // Fitted here rather than through changeTo, so creation fires no binding.
  value_ = fit(value_);
  placeGraphics();
}

void Slider::changeTo(float v, bool notify) {
  if (!live_) {
    value_ = v;
    return;
  }
  float before = value_;
  value_ = fit(v);
  if (value_ == before) return;
  placeGraphics();
  if (!notify) return;
  // Arguments are filled in on a copy: written into onValueChanged itself, the first value would
  // stay there and be sent again on later changes.
  std::vector<ControlBinding> bindings = onValueChanged;
  for (auto& b : bindings)
    if (b.argument.isNull())
      b.argument = whole_ ? Value(static_cast<int64_t>(value_)) : Value(value_);
  fireAll(bindings);
}

void Slider::placeGraphics() {
  float t = normalizedValue();
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  auto set = [vertical](Vec3& v, float f) { (vertical ? v.y : v.x) = f; };
  if (RectTransform* fill = fillRect.get()) {
    set(fill->anchorMin, reversed ? 1 - t : 0);
    set(fill->anchorMax, reversed ? 1 : t);
  }
  if (RectTransform* handle = handleRect.get()) {
    // At t = 0.25 a reversed fill spans 0.75 to 1 and its handle sits at 0.75.
    float at = reversed ? 1 - t : t;
    set(handle->anchorMin, at);
    set(handle->anchorMax, at);
  }
}

}  // namespace platform
