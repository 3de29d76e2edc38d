#pragma once
// A checkpoint on the track: counts once when the player rides through it, then removes itself.

#include "platform/core/component.h"

class CheckpointPicked : public platform::Component {
  KESTROVA_COMPONENT(CheckpointPicked)
 public:
  static void reflect(platform::TypeBuilder<CheckpointPicked>& t);

  void onTriggerEnter(platform::Collider& other) override;
};
