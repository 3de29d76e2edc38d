/*
 * Writes and reads 16-bit PCM WAV through helpers that assemble little-endian numbers byte by
 * byte, so the host's byte order does not matter. Writing emits a fixed 44-byte header and then
 * the samples. Reading loads the whole file, walks its chunks, skips unknown ones and returns at
 * the first data chunk, which must follow a format chunk.
 */
#include "platform/audio/wav_file.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace platform {

namespace {
void put32(std::ofstream& f, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  f.write(b, 4);
}
void put16(std::ofstream& f, uint16_t v) {
  const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  f.write(b, 2);
}
uint32_t get32(const unsigned char* p) {
  // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
  // bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t get16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

void writeWav(const std::filesystem::path& file, const WavData& data) {
  std::ofstream f(file, std::ios::binary);
  if (!f) throw std::runtime_error("cannot write " + file.string());
  const uint32_t bytes = static_cast<uint32_t>(data.samples.size() * 2);
  const uint16_t channels = static_cast<uint16_t>(data.channels);
  const uint32_t rate = static_cast<uint32_t>(data.sampleRate);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, channels);
  put32(f, rate);
  // Bytes per second: 44100 Hz stereo gives 176400.
  put32(f, rate * channels * 2);
  put16(f, static_cast<uint16_t>(channels * 2));
  put16(f, 16);
  f.write("data", 4);
  put32(f, bytes);
  for (int16_t s : data.samples) put16(f, static_cast<uint16_t>(s));
  if (!f) throw std::runtime_error("cannot write " + file.string());
}

WavData readWav(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + file.string());
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), {});
  const auto bad = [&](const char* why) { return std::runtime_error(file.string() + ": " + why); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
    throw bad("not a WAV file");
  WavData out;
  bool haveFormat = false;
  // Runs only while a full 8-byte chunk header is left, so the id and size can be read.
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = get32(&b[at + 4]);
    const size_t body = at + 8;
    // This check comes before any read of the body; the branches below rely on it.
    if (body + size > b.size()) throw bad("a chunk runs past the end of the file");
    if (!std::memcmp(&b[at], "fmt ", 4)) {
      // Plain PCM, or the extensible form whose sub-format is PCM (what many writers use).
      const uint16_t tag = size >= 16 ? get16(&b[body]) : 0;
      // The sub-format code is two bytes at offset 24, hence the minimum size of 26.
      const bool pcm = tag == 1 || (tag == 0xfffe && size >= 26 && get16(&b[body + 24]) == 1);
      // A chunk under 16 bytes has tag 0 and fails the first test, so offset 14 is not read.
      if (!pcm || get16(&b[body + 14]) != 16) throw bad("not 16-bit PCM");
      out.channels = get16(&b[body + 2]);
      out.sampleRate = static_cast<int>(get32(&b[body + 4]));
      haveFormat = out.channels > 0;
    } else if (!std::memcmp(&b[at], "data", 4)) {
      if (!haveFormat) throw bad("data before the format");
      // An odd last byte is dropped.
      out.samples.resize(size / 2);
      for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<int16_t>(get16(&b[body + 2 * i]));
      return out;
    }
    // Chunks are padded to even length: a 5-byte body at 20 puts the next header at 26.
    at = body + size + (size & 1);
  }
  throw bad("no sound data");
}

}  // namespace platform
