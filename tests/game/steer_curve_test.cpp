/*
 * Pins down how a steering curve is evaluated, how it copes with few or repeated keys, and how it
 * is read from and written to content values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bike/SteerCurve.h"

using platform::Value;
using platform::ValueList;

namespace {

TEST(SteerCurve, StraightBetweenKeysAndFlatBeyondTheEnds) {
  SteerCurve curve({{0.5f, 0.8f}, {-1, -1}, {0, 0}, {1, 1}});  // given out of order
  struct Case {
    float in, out;
  };
  // Between keys the result is linear: 0.3 is 0.6 of the way from 0 to 0.5, so it gives 0.6 * 0.8
  // = 0.48.
  for (Case c : std::vector<Case>{{-3, -1},
                                  {-1, -1},
                                  {-0.5f, -0.5f},
                                  {0, 0},
                                  {0.3f, 0.48f},
                                  {0.5f, 0.8f},
                                  {0.75f, 0.9f},
                                  {1, 1},
                                  {2, 1}})
    EXPECT_NEAR(curve.evaluate(c.in), c.out, 1e-6f) << c.in;
}

TEST(SteerCurve, EmptySingleAndRepeatedKeys) {
  EXPECT_EQ(SteerCurve().evaluate(0.4f), 0);
  EXPECT_EQ(SteerCurve({{0, 0.25f}}).evaluate(-5), 0.25f);
  EXPECT_EQ(SteerCurve({{0, 0.25f}}).evaluate(5), 0.25f);
  // Two keys at one input make a step; nothing divides by the empty span.
  SteerCurve step({{-1, -1}, {0, -1}, {0, 1}, {1, 1}});
  EXPECT_EQ(step.evaluate(-0.1f), -1);
  // At the shared input the later key wins, so the step already reads 1 at exactly 0.
  EXPECT_EQ(step.evaluate(0), 1);
  EXPECT_EQ(step.evaluate(0.1f), 1);
}

TEST(SteerCurve, ReadsAndWritesContentKeys) {
  using Traits = platform::FieldTraits<SteerCurve>;
  SteerCurve curve;
  // The pairs of input and output arrive in the wrong order, and set sorts them by input.
  EXPECT_EQ(
      Traits::set(curve, ValueList{ValueList{Value(1), Value(2.0)}, ValueList{Value(0), Value(0)}}),
      "");
  ASSERT_EQ(curve.keys().size(), 2u);
  EXPECT_EQ(curve.keys()[0].time, 0);
  EXPECT_FLOAT_EQ(curve.evaluate(0.5f), 1);
  Value back = Traits::get(curve);
  SteerCurve again;
  EXPECT_EQ(Traits::set(again, back), "");
  EXPECT_FLOAT_EQ(again.evaluate(0.5f), 1);

  // In turn: a bare number, a key that is not a list, a key without its output, and text where a
  // number belongs.
  for (const Value& bad :
       {Value(1.0), Value(ValueList{Value(1.0)}), Value(ValueList{ValueList{Value(1.0)}}),
        Value(ValueList{ValueList{Value("x"), Value(1.0)}})}) {
    SteerCurve kept({{0, 3}});
    EXPECT_NE(Traits::set(kept, bad), "");
    EXPECT_EQ(kept.evaluate(0), 3) << "a rejected value leaves the curve as it was";
  }
}

}  // namespace
