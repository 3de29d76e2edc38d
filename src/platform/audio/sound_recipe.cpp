/*
 * Turns a recipe into 16-bit mono PCM. synthesise checks the recipe, has one generator fill a
 * float buffer, blends the ends of a loop or fades those of a one-shot, then scales to the wanted
 * peak and converts to integers. The generators need not care about absolute level, since scaling
 * comes last. They share harmonicsAt for pitched sound and BandNoise for filtered noise, and all
 * randomness comes from generators seeded by the recipe.
 */
#include "platform/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// The synthesiser's own noise, so clips never draw on the game's random source.
class Noise {
 public:
  // Seed 0 still gives a non-zero state, which xorshift needs: a zero state would stay zero
  // forever.
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {}
  // Uniform in -1..1.
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Maps the 32-bit state to the range by halves: 0 gives -1 and 2147483648 gives 0.
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// White noise through a one-pole high-pass and two one-pole low-passes.
class BandNoise {
 public:
  BandNoise(uint32_t seed, float lowCut, float highCut, int rate) : noise_(seed) {
    // Filter coefficients from the cut-offs: at 44100 Hz, a lowCut of 100 gives hp_ of about 0.986
    // and a highCut of 4000 gives lp_ of about 0.43. Cut-offs below 1 Hz count as 1.
    hp_ = std::exp(static_cast<float>(-kTau) * std::max(lowCut, 1.0f) / rate);
    lp_ = 1.0f - std::exp(static_cast<float>(-kTau) * std::max(highCut, 1.0f) / rate);
  }
  float next() {
    float w = noise_.next();
    float h = hp_ * (hpOut_ + w - hpIn_);
    hpIn_ = w;
    hpOut_ = h;
    a_ += lp_ * (h - a_);
    b_ += lp_ * (a_ - b_);
    return b_;
  }

 private:
  Noise noise_;
  float hp_, lp_;
  float hpIn_ = 0, hpOut_ = 0, a_ = 0, b_ = 0;
};

// Sums sines at whole multiples of the phase; entry 0 is the fundamental, so the multiplier is the
// index plus one.
float harmonicsAt(const std::vector<float>& harmonics, double phase) {
  float s = 0;
  for (size_t h = 0; h < harmonics.size(); ++h)
    s += harmonics[h] * static_cast<float>(std::sin(phase * static_cast<double>(h + 1)));
  return s;
}

void tone(const SoundRecipe& r, int rate, size_t n, std::vector<float>& out) {
  double f = r.frequency;
  double vibRate = r.vibratoRate;
  // A loop holds whole cycles of the tone and of its vibrato, so it repeats without a seam.
  if (r.loop) {
    // At least one cycle is kept. For example 441 Hz over 0.5 s is 220.5 cycles, rounded to 221,
    // which gives 442 Hz.
    f = std::max(1.0, std::round(f * r.seconds)) / r.seconds;
    // This may round to zero, which turns the vibrato off: 0.4 cycles become 0, while 6 Hz over
    // 0.25 s is 1.5 cycles, becomes 2 and gives 8 Hz.
    vibRate = std::round(vibRate * r.seconds) / r.seconds;
  }
  // One amplitude per cycle of the clip. Indexing wraps at this count, so in a loop the cycle
  // after the last has the first one's amplitude again. The minimum of 1 keeps the modulo valid.
  const size_t period = std::max<size_t>(1, static_cast<size_t>(std::lround(f * r.seconds)));
  Noise jitter(r.seed + 17);
  std::vector<float> amp(period);
  for (float& a : amp) a = 1.0f + r.roughness * jitter.next();
  BandNoise band(r.seed, r.lowCut, r.highCut, rate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double inst = f + r.vibrato * std::sin(kTau * vibRate * t);
    // The amplitude of each engine cycle differs a little: eased from one cycle's to the next.
    const double c = phase / kTau;
    const size_t k = static_cast<size_t>(c);
    const float u = static_cast<float>(c - static_cast<double>(k));
    // Raised-cosine weight: 0 at the start of a cycle, 0.5 halfway and 1 at its end, so the
    // amplitude has no corners.
    const float e = 0.5f - 0.5f * std::cos(static_cast<float>(std::numbers::pi) * u);
    const float a = amp[k % period] * (1 - e) + amp[(k + 1) % period] * e;
    out[i] = a * harmonicsAt(r.harmonics, phase) + r.noise * band.next() * 4.0f;
    phase += kTau * inst / rate;
  }
}

void noise(const SoundRecipe& r, int rate, size_t n, std::vector<float>& out) {
  BandNoise band(r.seed, r.lowCut, r.highCut, rate);
  Noise clicks(r.seed + 31);
  // Chance of a click per sample: a crackle of 441 at 44100 Hz gives 0.01.
  const float chance = r.crackle / rate;
  float click = 0;
  for (size_t i = 0; i < n; ++i) {
    // The first draw, moved to 0..1, decides whether a click starts; a second draw sets its height
    // and sign. A new click replaces what is left of the old one.
    if (chance > 0 && (clicks.next() * 0.5f + 0.5f) < chance) click = clicks.next();
    // The click halves about every 17 samples.
    click *= 0.96f;
    out[i] = band.next() + click;
  }
}

void chime(const SoundRecipe& r, int rate, size_t n, std::vector<float>& out) {
  std::vector<float> notes = r.notes.empty() ? std::vector<float>{r.frequency} : r.notes;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    float s = 0;
    for (size_t k = 0; k < notes.size(); ++k) {
      const double start = static_cast<double>(k) * r.noteSeconds;
      // Starts rise with k, so no later note can have begun either. Earlier notes ring on under
      // newer ones: with noteSeconds 0.1, at 0.15 s notes 0 and 1 both sound.
      if (t < start) break;
      const double lt = t - start;
      const float env = static_cast<float>(std::exp(-lt / std::max(r.decay, 1e-3f)));
      // A 2 ms rise keeps a note that enters mid-clip from clicking; the clip's own attack only
      // covers the beginning.
      const float onset = static_cast<float>(std::min(1.0, lt / 0.002));
      s += env * onset * harmonicsAt(r.harmonics, kTau * notes[k] * lt);
    }
    out[i] = s;
  }
}

void siren(const SoundRecipe& r, int rate, size_t n, std::vector<float>& out) {
  // A loop gets a whole number of sweeps, at least one: 0.5 a second over 3 s is 1.5, rounded to
  // 2, so about 0.67 a second.
  const double sweep =
      r.loop ? std::max(1.0, std::round(static_cast<double>(r.rate) * r.seconds)) / r.seconds
             : r.rate;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f =
        r.frequency + (r.highFrequency - r.frequency) * (0.5 - 0.5 * std::cos(kTau * sweep * t));
    out[i] = harmonicsAt(r.harmonics, phase);
    // Phase is accumulated because the frequency changes; computing it as frequency times time
    // would make the pitch wrong during the sweep.
    phase += kTau * f / rate;
  }
}

void thud(const SoundRecipe& r, int rate, size_t n, std::vector<float>& out) {
  BandNoise band(r.seed, 20, r.highCut, rate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const float env = static_cast<float>(std::exp(-t / std::max(r.decay, 1e-3f)));
    // The pitch falls at its own fixed speed, independent of decay: from 440 towards 40 Hz it is
    // near 187 Hz after 1/12 s.
    const double f = r.endFrequency + (r.frequency - r.endFrequency) * std::exp(-t * 12.0);
    out[i] = env * (harmonicsAt(r.harmonics, phase) + r.noise * band.next() * 4.0f);
    phase += kTau * f / rate;
  }
}

}  // namespace

// Must match the branches in synthesise: its last branch is the thud, so a kind accepted here
// without a branch there would be rendered as one.
bool knownSoundKind(const std::string& kind) {
  return kind == "tone" || kind == "noise" || kind == "chime" || kind == "siren" || kind == "thud";
}

SoundClip synthesise(const SoundRecipe& r, int rate) {
  if (!knownSoundKind(r.kind)) throw std::invalid_argument("unknown sound kind \"" + r.kind + "\"");
  // Written as a negated range so that NaN is rejected too.
  if (!(r.seconds > 0 && r.seconds <= 60))
    throw std::invalid_argument("seconds is a length from 0 to 60");
  const size_t n = std::max<size_t>(1, static_cast<size_t>(std::lround(r.seconds * rate)));
  // A loop is made a little longer and its tail faded into its head.
  const size_t fade = r.loop ? std::min<size_t>(n / 4, static_cast<size_t>(rate / 20)) : 0;
  // A 1 s loop at 44100 Hz has a fade of 2205 samples, so 46305 are rendered.
  std::vector<float> s(n + fade);
  if (r.kind == "tone")
    tone(r, rate, s.size(), s);
  else if (r.kind == "noise")
    noise(r, rate, s.size(), s);
  else if (r.kind == "chime")
    chime(r, rate, s.size(), s);
  else if (r.kind == "siren")
    siren(r, rate, s.size(), s);
  else
    thud(r, rate, s.size(), s);

  // Sample 0 becomes s[n], the natural successor of s[n - 1], so the wrap is continuous. The
  // weight then moves back to the head's own samples.
  for (size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    s[i] = s[i] * w + s[n + i] * (1 - w);
  }
  s.resize(n);
  if (!r.loop) {
    // At least one sample, so the divisions below are never by zero. An attack of 0.005 s at 44100
    // Hz is 220 samples.
    const auto ramp = [&](float secs) {
      return std::max<size_t>(1, static_cast<size_t>(secs * static_cast<float>(rate)));
    };
    // Both ramps are capped at the clip length; in a very short clip they overlap and multiply.
    const size_t a = std::min(n, ramp(r.attack)), d = std::min(n, ramp(r.release));
    for (size_t i = 0; i < a; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(a);
    for (size_t i = 0; i < d; ++i) s[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(d);
  }

  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  // Measured after the fades, so the finished clip reaches the requested peak. A silent buffer
  // gets gain 0 instead of a division by zero.
  const float gain = peak > 0 ? std::clamp(r.volume, 0.0f, 1.0f) / peak : 0;
  SoundClip clip;
  clip.sampleRate = rate;
  clip.loopable = r.loop;
  clip.samples.resize(n);
  for (size_t i = 0; i < n; ++i)
    clip.samples[i] =
        static_cast<int16_t>(std::lround(std::clamp(s[i] * gain, -1.0f, 1.0f) * 32767));
  return clip;
}

}  // namespace platform
