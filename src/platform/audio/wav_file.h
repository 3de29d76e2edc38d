#pragma once
// 16-bit PCM WAV files: written by recordings, read back by tests and tools.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

struct WavData {
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
};

// Throws std::runtime_error when the file cannot be written.
void writeWav(const std::filesystem::path& file, const WavData& data);
// Throws std::runtime_error for a missing file or one that is not 16-bit PCM WAV.
WavData readWav(const std::filesystem::path& file);

}  // namespace platform
