#pragma once
// A recipe for one synthesised sound clip, and the synthesiser that turns it into PCM. Recipes
// are data (content/sounds.json); the same recipe always gives the same samples, from its own
// noise generator seeded by `seed`.
//
// Kinds:
//   "tone"   a steady tone of `frequency` with `harmonics` (amplitude of harmonic 1, 2, ...),
//            cycle-to-cycle amplitude `roughness` (0..1), optional `vibrato` (Hz deep, at
//            `vibratoRate` Hz) and band `noise` mixed in; loopable when `loop` (the frequency is
//            snapped to a whole number of cycles in the clip). Engines, squeal.
//   "noise"  noise between `lowCut` and `highCut` Hz, with `crackle` random clicks a second;
//            loopable when `loop` (the end is faded into the start). Nitro hiss, rolling.
//   "chime"  the `notes` one after another, each `noteSeconds` long, a bell-like decay of
//            `decay` s with `harmonics`. Coins, checkpoints.
//   "siren"  a tone sweeping between `frequency` and `highFrequency` `rate` times a second,
//            loopable. The police siren.
//   "thud"   a low tone falling from `frequency` to `endFrequency` under a decay of `decay` s,
//            with `noise` of low band noise. Crashes, gear clunks.
// Every kind: `seconds` long, peak level `volume` (0..1), `attack` and `release` s of fade in
// and out for one-shots.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound_library.h"

namespace platform {

struct SoundRecipe {
  std::string kind = "tone";
  float seconds = 1;
  float volume = 0.5f;
  bool loop = false;
  uint32_t seed = 1;
  float attack = 0.005f;
  float release = 0.02f;
  float frequency = 440;
  float highFrequency = 880;
  float endFrequency = 40;
  std::vector<float> harmonics{1};
  float roughness = 0;
  float vibrato = 0;
  float vibratoRate = 6;
  float noise = 0;
  float lowCut = 100;
  float highCut = 4000;
  float crackle = 0;
  std::vector<float> notes;
  float noteSeconds = 0.1f;
  float decay = 0.3f;
  float rate = 0.5f;
};

// Kinds the synthesiser knows.
bool knownSoundKind(const std::string& kind);
// Throws std::invalid_argument for an unknown kind or a length outside 0..60 s.
SoundClip synthesise(const SoundRecipe& recipe, int sampleRate = 44100);

}  // namespace platform
