#pragma once
// A particle emitter's state: whether it plays and how much it emits, and for a burst how long.

#include "platform/core/component.h"

namespace platform {

class ParticleEffect : public Component {
  KESTROVA_COMPONENT(ParticleEffect)
 public:
  static void reflect(TypeBuilder<ParticleEffect>& t);

  float emissionRate = 10.0f;  // particles per second
  bool emissionEnabled = true;
  Color startColor = Color::white();
  // Metres across a particle has when it appears, on average (each varies by a third either
  // way); it doubles over its life.
  float startSize = 0.09f;
  bool playOnAwake = true;
  // Light added to what is behind (sparks, flames) rather than blended over it (dust, smoke).
  bool additive = true;
  // Game seconds a burst plays before it stops by itself; 0 plays until stopped.
  float duration = 0;

  void play() {
    playing_ = true;
    elapsed_ = 0;
  }
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Emitting right now: playing with emission on.
  bool isEmitting() const { return playing_ && emissionEnabled && emissionRate > 0; }

  void onShown() override {
    if (playOnAwake) play();
  }
  void onHidden() override { playing_ = false; }
  void onFrame() override;

 private:
  bool playing_ = false;
  float elapsed_ = 0;
};

}  // namespace platform
