// A race's recorded sound: the engine's pitch follows the player's revs through the gears.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "app/sim/record_audio.h"
#include "audio_analysis.h"
#include "content/sound_recipes.h"
#include "platform/audio/wav_file.h"

namespace {

// Pearson correlation.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double c = 0, va = 0, vb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    c += (a[i] - ma) * (b[i] - mb);
    va += (a[i] - ma) * (a[i] - ma);
    vb += (b[i] - mb) * (b[i] - mb);
  }
  return c / std::sqrt(va * vb);
}

TEST(RecordAudio, TheEnginesPitchRisesWithTheRevsOnAFullThrottleRun) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("kestrova-record-" + std::to_string(::getpid()) + ".wav");
  sim::RecordAudioOptions o;
  o.level = 1;  // a long straight from the grid
  o.seconds = 12;
  o.out = file;
  o.contentRoot = KESTROVA_SOURCE_DIR "/content";
  const sim::RecordAudioResult r = sim::recordRaceAudio(o);
  const platform::WavData wav = platform::readWav(file);
  std::filesystem::remove(file);
  EXPECT_EQ(wav.samples, r.samples);
  EXPECT_EQ(wav.channels, 2);
  ASSERT_GT(r.samples.size(), 2u * 44100 * 10);

  // The high engine layer sounds at its recipe's frequency times the controller's Pitch.
  const float base =
      content::loadSoundRecipes(o.contentRoot / "sounds.json", "sounds.json")["engine-high"]
          .frequency;
  // In each tenth of a second in gear: the measured fundamental and the engine at its middle.
  std::vector<double> measured, revs;
  int windows = 0, matching = 0;
  float lowest = 1e9f, highest = 0;
  size_t frame = 0;
  for (size_t start = 0; start + 4410 <= r.samples.size() / 2; start += 4410) {
    const double middle = (static_cast<double>(start) + 2205) / 44100;
    while (frame + 1 < r.engine.size() && r.engine[frame].time < middle) ++frame;
    const sim::EngineFrame& e = r.engine[frame];
    if (e.gear < 1 || e.pitch < 1.3f) continue;  // below that the idle layer leads
    std::vector<float> mono = testaudio::channel(r.samples, 2, 0, start, 4410);
    const auto right = testaudio::channel(r.samples, 2, 1, start, 4410);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] += right[i];
    const float f0 = testaudio::fundamental(mono, 44100, 55, 260);
    ++windows;
    // Other riders close by (the field starts around the player) and octave slips of the
    // measure are left out.
    if (std::fabs(f0 - base * e.pitch) > 0.08f * base * e.pitch) continue;
    ++matching;
    measured.push_back(f0);
    revs.push_back(e.motorRPM);
    lowest = std::min(lowest, f0);
    highest = std::max(highest, f0);
  }
  ASSERT_GT(windows, 80);
  EXPECT_GT(matching, windows * 7 / 10);
  EXPECT_GT(correlation(measured, revs), 0.95);
  // Up to the limiter in the low gears, and down to about twice the base after a change up.
  EXPECT_LT(lowest, base * 2.0f);
  EXPECT_GT(highest, base * 2.5f);
}

TEST(RecordAudio, RefusesBadOptions) {
  sim::RecordAudioOptions o;
  o.contentRoot = KESTROVA_SOURCE_DIR "/content";
  o.level = 11;
  EXPECT_THROW(sim::recordRaceAudio(o), std::runtime_error);
  o.level = 1;
  o.seconds = 0;
  EXPECT_THROW(sim::recordRaceAudio(o), std::runtime_error);
}

}  // namespace
