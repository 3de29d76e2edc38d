// Clips made from recipes: pitch, loops without a seam, repeatable, and bad recipes refused.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "audio_analysis.h"
#include "platform/audio/sound_recipe.h"

namespace {

using platform::SoundRecipe;

// One engine-like tone; frequency is both what the recipe asks for and what must be measured.
struct ToneCase {
  const char* kind;
  float frequency;
  float roughness;
};

class Tones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(Tones, SoundAtTheirFrequency) {
  SoundRecipe r;
  r.kind = GetParam().kind;
  r.frequency = GetParam().frequency;
  // The overtones weaken step by step, so the base frequency stays the one to be found, even with
  // roughness added.
  r.harmonics = {1, 0.6f, 0.4f, 0.2f};
  r.roughness = GetParam().roughness;
  r.loop = true;
  r.seconds = 0.5f;
  const platform::SoundClip clip = platform::synthesise(r);
  const auto x = testaudio::channel(clip.samples, 1, 0);
  // The search range of 25 to 400 Hz holds all the cases, and 2% allows 0.64 Hz at 32 Hz.
  EXPECT_NEAR(testaudio::fundamental(x, clip.sampleRate, 25, 400), GetParam().frequency,
              GetParam().frequency * 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Engines, Tones,
                         ::testing::Values(ToneCase{"tone", 32, 0.3f}, ToneCase{"tone", 60, 0.1f},
                                           ToneCase{"tone", 150, 0}));

TEST(SoundSynthesis, LoopsJoinWithoutAJump) {
  for (const char* kind : {"tone", "noise", "siren"}) {
    SoundRecipe r;
    r.kind = kind;
    r.loop = true;
    r.frequency = 61;
    r.seconds = 1;
    const auto clip = platform::synthesise(r);
    ASSERT_TRUE(clip.loopable);
    // The step from the last sample to the first is no bigger than the clip's usual step.
    double usual = 0;
    // Despite its name, usual ends up as the largest step between neighbouring samples, so the
    // seam may be as steep as the steepest part of the wave but no steeper.
    for (size_t i = 1; i < clip.samples.size(); ++i)
      usual =
          std::max(usual, std::fabs(static_cast<double>(clip.samples[i]) - clip.samples[i - 1]));
    const double seam = std::fabs(static_cast<double>(clip.samples.front()) - clip.samples.back());
    EXPECT_LE(seam, usual) << kind;
  }
}

TEST(SoundSynthesis, TheSameRecipeGivesTheSameSamplesAndTheSeedChangesTheNoise) {
  SoundRecipe r;
  r.kind = "noise";
  r.seconds = 0.2f;
  const auto a = platform::synthesise(r), b = platform::synthesise(r);
  EXPECT_EQ(a.samples, b.samples);
  // Only the seed changes, so differing samples must come from it.
  r.seed = 2;
  EXPECT_NE(platform::synthesise(r).samples, a.samples);
}

TEST(SoundSynthesis, PeaksAtItsVolumeAndOneShotsFadeOut) {
  SoundRecipe r;
  r.kind = "chime";
  r.notes = {880, 1320};
  r.seconds = 0.4f;
  r.volume = 0.5f;
  const auto clip = platform::synthesise(r);
  int peak = 0;
  for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // Half of 32767 is 16383.5, so peaks from 16382 to 16385 pass, which leaves room for rounding.
  EXPECT_NEAR(peak, 0.5 * 32767, 2);
  // Loop was not set, so the clip must fade to exactly 0; ending on another value would click.
  EXPECT_EQ(clip.samples.back(), 0);
  EXPECT_EQ(clip.samples.size(), static_cast<size_t>(0.4 * 44100));
}

TEST(SoundSynthesis, RefusesUnknownKindsAndBadLengths) {
  SoundRecipe r;
  r.kind = "whistle";
  EXPECT_THROW(platform::synthesise(r), std::invalid_argument);
  // A valid kind again, so from here only the length can be the reason for refusal.
  r.kind = "tone";
  r.seconds = 0;
  EXPECT_THROW(platform::synthesise(r), std::invalid_argument);
  r.seconds = 61;
  EXPECT_THROW(platform::synthesise(r), std::invalid_argument);
}

}  // namespace
