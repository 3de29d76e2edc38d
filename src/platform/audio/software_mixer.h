#pragma once
// Audio backend that mixes in software into memory: every frame it renders the frame's real time
// of every heard AudioSource (pitch by resampling, loudness and left-right placement from the
// VoiceTracker) as 16-bit stereo, for recordings (`record-audio`) and for tests. No device.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/audio/voice_tracker.h"
#include "platform/core/engine.h"

namespace platform {

class SoftwareMixer : public EngineModule {
 public:
  explicit SoftwareMixer(int sampleRate = 44100, size_t maxVoices = 32)
      : rate_(sampleRate), maxVoices_(maxVoices) {}

  void draw(Engine& engine) override;
  void beforeSceneUnload(Engine&) override { tracker_.clear(); }

  int sampleRate() const { return rate_; }
  // Interleaved left, right.
  const std::vector<int16_t>& samples() const { return out_; }
  const VoiceTracker& tracker() const { return tracker_; }

 private:
  struct Voice {
    float gainL = 0, gainR = 0;
    double pos = 0;  // samples into the clip where the next frame starts
  };
  int rate_;
  size_t maxVoices_;
  VoiceTracker tracker_;
  std::vector<int16_t> out_;
  std::vector<float> mix_;
  std::map<AudioSource*, Voice> last_;  // where each voice ended the previous frame
  double time_ = 0;
  size_t written_ = 0;  // frames of output so far
};

}  // namespace platform
