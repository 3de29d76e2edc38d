#pragma once
// A respawn pose along the track; the last one the player passed is where a fallen player is put
// back.

#include "platform/core/component.h"

class RespawnPoint : public platform::Component {
  KESTROVA_COMPONENT(RespawnPoint)
 public:
  static void reflect(platform::TypeBuilder<RespawnPoint>& t);

  void onTriggerEnter(platform::Collider& other) override;
};
