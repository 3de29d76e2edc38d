/*
 * Thins the centre line's samples to the cross-sections needed, walking the lap once and comparing
 * with the last ring kept.
 */
#include "content/track/ring_spacing.h"

#include <cmath>

#include "content/track/centre_line.h"

namespace content {

namespace {

float pitchDegrees(platform::Vec3 f) {
  return std::atan2(f.y, std::hypot(f.x, f.z)) * platform::kRadToDeg;
}

}  // namespace

std::vector<float> ringDistances(const CentreLine& line, const RingRules& rules) {
  const auto& samples = line.samples();
  const size_t count = samples.size();
  auto tooFar = [&](size_t from, size_t to) {
    const CentreLineSample& a = samples[from];
    const CentreLineSample& b = samples[to % count];
    float step = (to - from) * line.sampleSpacing();
    return step > rules.maxStep ||
           platform::angleBetween({a.forward.x, 0, a.forward.z}, {b.forward.x, 0, b.forward.z}) >
               rules.maxTurnDegrees ||
           std::fabs(a.bankDegrees - b.bankDegrees) > rules.maxBankChange ||
           std::fabs(pitchDegrees(a.forward) - pitchDegrees(b.forward)) > rules.maxPitchChange;
  };
  std::vector<float> rings{0.0f};
  size_t last = 0;
  // When sample k is too far from the last ring, the ring goes on the sample before it. With
  // samples 2 m apart and a 20 m limit, sample 11 fails and sample 10 gets the ring. k reaches
  // count to test the closing stretch against sample 0.
  for (size_t k = 1; k <= count; ++k) {
    if (k - 1 != last && tooFar(last, k)) {
      last = k - 1;
      rings.push_back(samples[last].distance);
    }
  }
  rings.push_back(line.lapLength());
  return rings;
}

}  // namespace content
