/*
 * Drives a slider directly through its methods, without pointer events or frames, and checks the
 * value it settles on, the calls it sends to its bindings and the anchors of the parts it moves.
 * Each test gets its own engine with one recorder and one slider. A write is limited to the range,
 * rounded if whole numbers are on, and reported only if the result differs from the value held
 * before. Several tests depend on that last rule, so the order of writes within them matters.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/register_types.h"
#include "platform/ui/slider.h"
#include "recorder.h"

using namespace platform;
using testing_support::Recorder;

namespace {

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPlatformTypes();
    Recorder::registerType();
    recorder = &engine.world().createObject("sink").addComponent<Recorder>();
    slider = &engine.world().createObject("slider").addComponent<Slider>();
  }
  // Builds a binding to the recorder by object handle, component name and operation name. Left
  // out, the argument stays an empty Value and the operation receives the slider's new value; a
  // given argument is sent instead of it.
  ControlBinding toRecorder(const char* op, Value argument = {}) {
    return {recorder->gameObject().handle(), "Recorder", op, std::move(argument)};
  }
  Engine engine;
  Recorder* recorder = nullptr;
  Slider* slider = nullptr;
};

TEST_F(SliderTest, ValueIsClampedIntoRangeAndRoundedForWholeNumbers) {
  struct Case {
    float min, max;
    bool whole;
    float set, want, normalized;
  };
  // Normalized is (value - min) / (max - min): in -5..5, -0.4 rounds to 0 and gives 5 / 10 = 0.5.
  // Where min equals max that division has no answer, and 0 is expected.
  const Case cases[] = {
      {0, 1, false, 1.5f, 1, 1},
      {0, 1, false, -2, 0, 0},
      {0, 1, false, 0.25f, 0.25f, 0.25f},
      {0, 10, true, 3.4f, 3, 0.3f},
      {0, 10, true, 3.5f, 4, 0.4f},
      {0, 10, true, 12.7f, 10, 1},
      {-5, 5, true, -5.6f, -5, 0},
      {-5, 5, true, -0.4f, 0, 0.5f},
      {2, 8, false, 5, 5, 0.5f},
      {3, 3, false, 9, 3, 0},  // an empty range has nowhere to go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
    // The same slider serves all rows, so each starts from the range and value of the row before.
    // In the present order a new minimum never exceeds the previous row's maximum; keep that in
    // mind when adding or moving rows.
    slider->setMinValue(c.min);
    slider->setMaxValue(c.max);
    slider->setWholeNumbers(c.whole);
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.want);
    EXPECT_NEAR(slider->normalizedValue(), c.normalized, 1e-6f);
  }
}

TEST_F(SliderTest, OnValueChangedFiresOnlyWhenTheValueMoves) {
  slider->setMaxValue(10);
  slider->onValueChanged = {toRecorder("Number")};
  slider->setValue(4);
  slider->setValue(4);  // same
  slider->setValue(10);
  slider->setValue(25);  // clamped onto the same maximum
  slider->setValueWithoutNotify(2);
  slider->setWholeNumbers(true);
  slider->setValue(2.3f);  // rounds back to 2
  slider->setValue(2.6f);
  slider->setMaxValue(1);  // shrinking the range drags the value along
  // 4 and 10 are real moves, 2.6 rounds to 3, and the new maximum pulls 3 down to 1. The silent
  // write of 2 leaves no entry, yet it is the value that 2.3, rounded to 2, is compared with.
  EXPECT_EQ(recorder->numbers, (std::vector<float>{4, 10, 3, 1}));
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

TEST_F(SliderTest, BindingsGetTheNewValueUnlessTheyCarryTheirOwnArgument) {
  slider->setMaxValue(10);
  slider->setWholeNumbers(true);
  // One change runs both bindings: the first gets the 7 as an int, the second its own 0.5.
  slider->onValueChanged = {toRecorder("Whole"), toRecorder("Number", 0.5f)};
  slider->setValue(7);
  EXPECT_EQ(recorder->wholes, std::vector<int>{7});
  EXPECT_EQ(recorder->numbers, std::vector<float>{0.5f});
}

TEST_F(SliderTest, ContentMayWriteTheValueBeforeTheRange) {
  // Within the batch the 7 arrives before the maximum is raised to 10. Limiting it at once to the
  // earlier maximum could lose it, so the last check reads the value only after the batch has
  // ended.
  engine.world().beginBatch();
  auto& o = engine.world().createObject("loaded");
  auto& s = o.addComponent<Slider>();
  const TypeInfo& type = Slider::staticType();
  EXPECT_EQ(type.field("value")->set(s, Value(7.0)), "");
  EXPECT_EQ(type.field("maxValue")->set(s, Value(10.0)), "");
  engine.world().endBatch();
  EXPECT_FLOAT_EQ(s.value(), 7);
}

TEST_F(SliderTest, DragNeedsAnInteractableShownSliderButCodeAlwaysWrites) {
  slider->setMaxValue(100);
  // The argument is a fraction of the range, so 0.25 of 0..100 is 25.
  slider->slideTo(0.25f);
  EXPECT_FLOAT_EQ(slider->value(), 25);
  slider->interactable = false;
  slider->slideTo(0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 25);
  slider->interactable = true;
  slider->gameObject().setActive(false);
  slider->slideTo(0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 25);
  // The object is still inactive here: the write from code must succeed in the very state that has
  // just refused a drag.
  slider->setNormalizedValue(0.75f);
  EXPECT_FLOAT_EQ(slider->value(), 75);
}

TEST_F(SliderTest, FillAndHandleFollowTheValueInItsDirection) {
  struct Case {
    Slider::Direction dir;
    float fillMin, fillMax;  // along the slider's axis
    bool vertical;
  };
  const Case cases[] = {
      {Slider::Direction::LeftToRight, 0, 0.3f, false},
      {Slider::Direction::RightToLeft, 0.7f, 1, false},
      {Slider::Direction::BottomToTop, 0, 0.3f, true},
      {Slider::Direction::TopToBottom, 0.7f, 1, true},
  };
  auto& fill = engine.world().createObject("fill").addComponent<RectTransform>();
  auto& handle = engine.world().createObject("handle").addComponent<RectTransform>();
  slider->fillRect = &fill;
  slider->handleRect = &handle;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dir));
    fill.anchorMin = {0, 0, 0};
    fill.anchorMax = {1, 1, 0};
    slider->direction = c.dir;
    // After the first row the slider already holds 0.3, and writing an equal value is no change.
    // Going through 0 makes the next write a real move, so that the parts are placed anew for this
    // direction and the anchors reset above.
    slider->setValue(0);
    slider->setValue(0.3f);
    auto along = [&](Vec3 v) { return c.vertical ? v.y : v.x; };
    auto across = [&](Vec3 v) { return c.vertical ? v.x : v.y; };
    EXPECT_FLOAT_EQ(along(fill.anchorMin), c.fillMin);
    EXPECT_FLOAT_EQ(along(fill.anchorMax), c.fillMax);
    EXPECT_FLOAT_EQ(across(fill.anchorMin), 0);  // the other axis keeps stretching
    EXPECT_FLOAT_EQ(across(fill.anchorMax), 1);
    // The handle sits at the fill's moving edge, the one not fixed to an end of the track: 0.3 for
    // a fill of 0..0.3, but 0.7 for a fill of 0.7..1.
    float at = c.fillMin == 0 ? c.fillMax : c.fillMin;
    EXPECT_FLOAT_EQ(along(handle.anchorMin), at);
    EXPECT_FLOAT_EQ(along(handle.anchorMax), at);
  }
}

}  // namespace
