#pragma once
// The engine's sound clips by name, as 16-bit mono PCM in memory: synthesised by content code at
// start-up, read by the audio backends (AudioSource.clip names a clip here). A name with no clip
// plays nothing and is not an error at play time. Clips outlive scene loads.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

struct SoundClip {
  int sampleRate = 44100;
  std::vector<int16_t> samples;  // mono
  // Made to repeat without a click: the last sample leads smoothly into the first.
  bool loopable = false;

  double seconds() const {
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0;
  }
};

using SharedSoundClip = std::shared_ptr<const SoundClip>;

class SoundLibrary : public EngineModule {
 public:
  // The engine's library, added to it if missing.
  static SoundLibrary& of(Engine& engine);

  // Adds or replaces a clip.
  SharedSoundClip add(std::string name, SoundClip clip);
  // Null when there is none.
  SharedSoundClip find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, SharedSoundClip, std::less<>> clips_;
};

}  // namespace platform
