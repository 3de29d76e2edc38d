#pragma once
// The ear of the scene, and the global pause switch for all sound.

#include "platform/core/component.h"

namespace platform {

class AudioListener : public Component {
  KESTROVA_COMPONENT(AudioListener)
 public:
  static void reflect(TypeBuilder<AudioListener>& t);

  // Pauses every source at once (the menu sets it); process-wide like the audio device.
  static bool paused;
  static void setPaused(bool p) { paused = p; }
  float volume = 1.0f;
};

}  // namespace platform
