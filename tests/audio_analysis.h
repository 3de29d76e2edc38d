#pragma once
// Measures on PCM sound for tests: loudness and the fundamental frequency by autocorrelation.

#include <cmath>
#include <cstdint>
#include <vector>

namespace testaudio {

// One channel of interleaved samples, as floats in -1..1.
inline std::vector<float> channel(const std::vector<int16_t>& pcm, int channels, int which,
                                  size_t from = 0, size_t count = SIZE_MAX) {
  std::vector<float> out;
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  for (size_t i = from; i < frames && i - from < count; ++i)
    out.push_back(pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(which)] / 32768.0f);
  return out;
}

inline float rms(const std::vector<float>& x) {
  double s = 0;
  for (float v : x) s += static_cast<double>(v) * v;
  return x.empty() ? 0.0f : static_cast<float>(std::sqrt(s / static_cast<double>(x.size())));
}

// The fundamental between minHz and maxHz: the shortest lag whose normalised autocorrelation
// comes within 10 % of the best, refined by a parabola. 0 when there is no periodic sound.
inline float fundamental(const std::vector<float>& x, int rate, float minHz, float maxHz) {
  const size_t lo = static_cast<size_t>(rate / maxHz), hi = static_cast<size_t>(rate / minHz);
  if (x.size() < 2 * hi + 2) return 0;
  const size_t n = x.size() - hi - 1;
  std::vector<double> r(hi + 2, 0.0);
  double e0 = 0;
  for (size_t i = 0; i < n; ++i) e0 += static_cast<double>(x[i]) * x[i];
  if (e0 <= 0) return 0;
  double best = 0;
  for (size_t lag = lo; lag <= hi + 1; ++lag) {
    double c = 0, e1 = 0;
    for (size_t i = 0; i < n; ++i) {
      c += static_cast<double>(x[i]) * x[i + lag];
      e1 += static_cast<double>(x[i + lag]) * x[i + lag];
    }
    r[lag] = e1 > 0 ? c / std::sqrt(e0 * e1) : 0;
    if (lag <= hi) best = std::max(best, r[lag]);
  }
  if (best < 0.3) return 0;
  for (size_t lag = lo + 1; lag <= hi; ++lag) {
    if (r[lag] < 0.9 * best || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
    const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
    const double d = a - 2 * b + c;
    const double shift = d != 0 ? 0.5 * (a - c) / d : 0;
    return static_cast<float>(rate / (static_cast<double>(lag) + shift));
  }
  return 0;
}

}  // namespace testaudio
