#pragma once
// A sound emitter's state: which clip, how loud, whether it is playing. Output is added by the
// front end; tests and kestrova-sim read the state.

#include <string>

#include "platform/core/component.h"

namespace platform {

class AudioSource : public Component {
  KESTROVA_COMPONENT(AudioSource)
 public:
  static void reflect(TypeBuilder<AudioSource>& t);

  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool mute = false;
  bool loop = false;
  bool playOnAwake = true;

  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  // How many times play() started it; lets tests see a restart.
  int playCount() const { return playCount_; }

  void onShown() override;
  void onHidden() override { playing_ = false; }

 private:
  bool playing_ = false;
  int playCount_ = 0;
};

}  // namespace platform
