/*
 * Keeps clips in an ordered map behind shared pointers; the library itself is created as an engine
 * module on first request.
 */
#include "platform/audio/sound_library.h"

namespace platform {

SoundLibrary& SoundLibrary::of(Engine& engine) {
  if (auto* s = engine.module<SoundLibrary>()) return *s;
  return engine.addModule(std::make_unique<SoundLibrary>());
}

SharedSoundClip SoundLibrary::add(std::string name, SoundClip clip) {
  auto shared = std::make_shared<const SoundClip>(std::move(clip));
  // Replacing a name only swaps the map's pointer, so a holder of the old clip keeps valid
  // samples.
  clips_[std::move(name)] = shared;
  return shared;
}

SharedSoundClip SoundLibrary::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> SoundLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [n, c] : clips_) out.push_back(n);
  return out;
}

}  // namespace platform
