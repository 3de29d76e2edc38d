/*
 * Defines the process-wide pause flag, initially off, and registers the listener's volume.
 */
#include "platform/audio/audio_listener.h"

namespace platform {

bool AudioListener::paused = false;

void AudioListener::reflect(TypeBuilder<AudioListener>& t) {
  t.field("volume", &AudioListener::volume);
}

}  // namespace platform
