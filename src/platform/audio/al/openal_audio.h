#pragma once
// Audio backend on OpenAL (the only code that includes an OpenAL header). Plays every heard
// AudioSource of the world through a fixed set of device voices: clip, loop, volume, mute and
// pitch from the source, position relative to the AudioListener (loudness and the voice cap
// come from the VoiceTracker, so OpenAL's own distance roll-off is off). AudioListener::paused
// pauses every voice and resumes them where they were. Clips are uploaded from the
// SoundLibrary the first time they are played.
//
// With no sound device the game runs silently: one log line at start, then nothing.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/voice_tracker.h"
#include "platform/core/engine.h"

namespace platform {

class OpenAlAudio : public EngineModule {
 public:
  explicit OpenAlAudio(size_t maxVoices = 32);
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  bool hasDevice() const;
  // The device's name, empty without one.
  std::string deviceName() const;
  const VoiceTracker& tracker() const { return tracker_; }

  void draw(Engine& engine) override;
  void beforeSceneUnload(Engine&) override;

 private:
  struct Device;
  struct Slot {
    unsigned source = 0;
    AudioSource* owner = nullptr;
    std::string clip;
    bool used = false;
  };
  unsigned bufferFor(const std::string& name, const SoundClip& clip);
  void stopAll();

  std::unique_ptr<Device> device_;
  std::vector<Slot> slots_;
  std::map<std::string, unsigned, std::less<>> buffers_;
  VoiceTracker tracker_;
  bool paused_ = false;
};

}  // namespace platform
