/*
 * Spreads poses over a stretch of the lap, unrolling it past the lap length when it crosses the
 * start line.
 */
#include "content/track/placement.h"

#include "content/track/centre_line.h"

namespace content {

std::vector<Pose> spreadAlong(const CentreLine& line, int count, float from, float to,
                              float across) {
  from = line.wrap(from);
  to = line.wrap(to);
  // On a 1000 m lap, 990 to 10 becomes 990 to 1010; poseAt() wraps the result back.
  if (to < from) to += line.lapLength();
  std::vector<Pose> out;
  for (int i = 0; i < count; ++i) {
    const float f = count == 1 ? 0.5f : static_cast<float>(i) / (count - 1);
    out.push_back(line.poseAt(from + (to - from) * f).shifted(across));
  }
  return out;
}

}  // namespace content
