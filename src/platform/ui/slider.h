#pragma once
// A value picked along a bar. The value always lies in [minValue, maxValue] (rounded when
// wholeNumbers); a change fires onValueChanged. A binding there with no argument of its own is
// given the new value. Writes from code always apply; slideTo (a pointer drag) needs the slider
// interactable and shown.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/control_binding.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class Slider : public Component {
  KESTROVA_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  // Optional: the fill stretches from the start to the value, the handle sits at the value.
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  std::vector<ControlBinding> onValueChanged;

  static void reflect(TypeBuilder<Slider>& t);

  float minValue() const { return min_; }
  void setMinValue(float v);
  float maxValue() const { return max_; }
  void setMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void setWholeNumbers(bool on);

  float value() const { return fit(value_); }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // 0 at minValue, 1 at maxValue (0 when the range is empty).
  float normalizedValue() const;
  void setNormalizedValue(float t);
  // What a drag to fraction t of the bar does.
  void slideTo(float t);

  void onCreated() override;

 private:
  float fit(float v) const;
  // Re-fits the stored value after a range change, notifying if it moved.
  void refit();
  void changeTo(float v, bool notify);
  void placeGraphics();

  float min_ = 0;
  float max_ = 1;
  bool whole_ = false;
  float value_ = 0;
  // Until created, content may write the value before the range: keep it as written.
  bool live_ = false;
};

}  // namespace platform
