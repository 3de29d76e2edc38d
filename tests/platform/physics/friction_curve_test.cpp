/*
 * Checks WheelFrictionCurve::evaluate on one sample curve: its values at and between the knots,
 * its scaling by stiffness, and the slope of its rising, falling and flat parts.
 */
#include <gtest/gtest.h>

#include "platform/physics/wheel_friction_curve.h"

namespace {

using platform::WheelFrictionCurve;

// Extremum at slip 0.4 with value 1, asymptote at slip 0.8 with value 0.5, stiffness 1.
const WheelFrictionCurve kForward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};

TEST(WheelFrictionCurve, PassesThroughItsKnots) {
  struct Case {
    float slip;
    float value;
  };
  // The negative slips check that the curve is odd: the force changes sign with the slip.
  const Case cases[] = {
      {0.0f, 0.0f}, {0.2f, 0.75f},  // first piece is v·(1 − (1 − s/se)²)
      {0.4f, 1.0f}, {0.6f, 0.75f},  // smoothstep halfway between extremum and asymptote
      {0.8f, 0.5f}, {3.0f, 0.5f},  {-0.4f, -1.0f}, {-3.0f, -0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(kForward.evaluate(c.slip), c.value, 1e-5f) << c.slip;
}

TEST(WheelFrictionCurve, StiffnessScalesTheWholeCurve) {
  WheelFrictionCurve soft = kForward;
  soft.stiffness = 0.5f;
  for (float s : {0.1f, 0.4f, 0.7f, 2.0f})
    EXPECT_NEAR(soft.evaluate(s), 0.5f * kForward.evaluate(s), 1e-6f) << s;
}

TEST(WheelFrictionCurve, RisesToTheExtremumThenFallsToTheAsymptoteWithFlatKnots) {
  const float h = 1e-3f;
  float previous = 0;
  for (float s = h; s <= 0.4f; s += h) {
    float v = kForward.evaluate(s);
    EXPECT_GE(v, previous) << s;
    previous = v;
  }
  for (float s = 0.4f + h; s <= 0.8f; s += h) {
    float v = kForward.evaluate(s);
    EXPECT_LE(v, previous + 1e-6f) << s;
    previous = v;
  }
  auto slope = [&](float s) {
    return (kForward.evaluate(s + h) - kForward.evaluate(s - h)) / (2 * h);
  };
  EXPECT_NEAR(slope(0.4f), 0.0f, 0.01f);
  EXPECT_NEAR(slope(0.8f), 0.0f, 0.01f);
  EXPECT_NEAR(slope(2.0f), 0.0f, 1e-6f);
  // The first piece starts with slope 2v/se = 2 * 1 / 0.4 = 5; at s = h it is 4.9875, inside the
  // tolerance.
  EXPECT_NEAR(slope(h), 2 * 1.0f / 0.4f, 0.02f);  // finite, so small slips give small forces
}

}  // namespace
