#include "platform/audio/audio_source.h"

namespace platform {

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("mute", &AudioSource::mute)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .op("play", &AudioSource::play)
      .op("stop", &AudioSource::stop);
}

void AudioSource::play() {
  playing_ = true;
  ++playCount_;
}

void AudioSource::stop() {
  playing_ = false;
}

void AudioSource::onShown() {
  // Each time it is shown, as a sound source is when its object is switched back on.
  if (playOnAwake) play();
}

}  // namespace platform
