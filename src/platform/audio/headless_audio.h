#pragma once
// The headless audio backend: no output. It keeps the same playback state as a device would
// (one-shot sources stop when their clip has run out, the voice cap picks who is heard), so
// tests and the headless runner see what a player would hear without a sound card.

#include "platform/audio/voice_tracker.h"
#include "platform/core/engine.h"

namespace platform {

class HeadlessAudio : public EngineModule {
 public:
  explicit HeadlessAudio(size_t maxVoices = 32) : maxVoices_(maxVoices) {}

  void draw(Engine& engine) override;
  void beforeSceneUnload(Engine&) override { tracker_.clear(); }
  const VoiceTracker& tracker() const { return tracker_; }

 private:
  size_t maxVoices_;
  VoiceTracker tracker_;
};

}  // namespace platform
