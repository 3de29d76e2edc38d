#include "platform/audio/software_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"

namespace platform {

void SoftwareMixer::draw(Engine& engine) {
  const double dt = engine.time().unscaledDeltaTime();
  time_ += dt;
  const size_t target = static_cast<size_t>(std::llround(time_ * rate_));
  const size_t frames = target > written_ ? target - written_ : 0;
  written_ = target;
  // The tracker's positions are where each voice starts in this frame.
  const auto& voices = tracker_.update(engine.world(), SoundLibrary::of(engine), dt, maxVoices_);
  mix_.assign(frames * 2, 0.0f);
  std::map<AudioSource*, Voice> now;
  if (!AudioListener::paused) {
    for (const VoicePlan& v : voices) {
      // Equal-power placement from the direction in the listener's horizontal plane.
      const float flat = std::sqrt(v.relative.x * v.relative.x + v.relative.z * v.relative.z);
      const float side = flat > 0.01f ? std::clamp(v.relative.x / flat, -1.0f, 1.0f) : 0.0f;
      const float angle = (side + 1) * 0.25f * 3.14159265f;
      Voice g{v.gain * std::cos(angle) * 1.41421356f, v.gain * std::sin(angle) * 1.41421356f};
      // A voice heard last frame goes on from its exact sample, so pitch changes never click.
      auto prev = last_.find(v.source);
      const bool going = prev != last_.end() && !v.restarted;
      Voice from = going ? prev->second : g;
      const auto& pcm = v.clip->samples;
      const double n = static_cast<double>(pcm.size());
      const double step = std::max(v.pitch, 0.0f) * v.clip->sampleRate / rate_;
      double pos = going ? from.pos : v.position * v.clip->sampleRate;
      for (size_t i = 0; i < frames; ++i) {
        if (pos >= n) {
          if (!v.loop) break;
          pos = std::fmod(pos, n);
        }
        const size_t a = static_cast<size_t>(pos);
        const size_t b = a + 1 < pcm.size() ? a + 1 : (v.loop ? 0 : a);
        const float u = static_cast<float>(pos - static_cast<double>(a));
        const float s = (pcm[a] * (1 - u) + pcm[b] * u) / 32768.0f;
        const float w = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 1;
        mix_[2 * i] += s * (from.gainL + (g.gainL - from.gainL) * w);
        mix_[2 * i + 1] += s * (from.gainR + (g.gainR - from.gainR) * w);
        pos += step;
      }
      g.pos = pos;
      now[v.source] = g;
    }
  }
  last_ = std::move(now);
  out_.reserve(out_.size() + mix_.size());
  for (float s : mix_) {
    // A soft limit keeps a loud pile-up from clipping harshly.
    const float limited = std::tanh(s);
    out_.push_back(static_cast<int16_t>(std::lround(limited * 32767.0f)));
  }
}

}  // namespace platform
