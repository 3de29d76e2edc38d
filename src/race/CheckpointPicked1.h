#pragma once
// A speed gate: caps a computer rider's top speed while it is inside, and raises the player's top
// speed (and lets the riders follow the player's pace) once the player has passed.

#include "platform/core/component.h"

class CheckpointPicked1 : public platform::Component {
  KESTROVA_COMPONENT(CheckpointPicked1)
 public:
  static void reflect(platform::TypeBuilder<CheckpointPicked1>& t);

  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
};
