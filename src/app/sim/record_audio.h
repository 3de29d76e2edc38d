#pragma once
// `record-audio`: races a level headless with the autopilot on the player's bike and writes what
// the race sounds like at the race camera's ear into a WAV file (16-bit stereo, 44.1 kHz),
// mixed in software from the same sources, clips and loudness rules as the game's OpenAL output.
// The recording starts when the race is handed over to the riders and lasts `seconds` of game
// time. The player's engine state is kept for every frame, so tests can hold the sound against
// the revs.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

namespace sim {

struct RecordAudioOptions {
  int level = 1;
  uint64_t seed = 1;
  double seconds = 20;
  float pace = 1;
  std::filesystem::path out;  // none: nothing is written
  std::filesystem::path contentRoot;
  std::filesystem::path dataDir;  // empty: a scratch folder removed afterwards
};

struct EngineFrame {
  double time = 0;  // seconds into the recording, at the end of the frame
  float motorRPM = 0;
  float pitch = 0;  // the controller's Pitch
  int gear = 0;
  float speed = 0;
};

struct RecordAudioResult {
  int sampleRate = 44100;
  std::vector<int16_t> samples;  // interleaved left, right
  std::vector<EngineFrame> engine;
  size_t clips = 0;
  double synthesisSeconds = 0;  // CPU time making the clips
};

// Throws std::runtime_error on bad options or content, or when the file cannot be written.
RecordAudioResult recordRaceAudio(const RecordAudioOptions& options);

int recordAudioCommand(const RecordAudioOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
