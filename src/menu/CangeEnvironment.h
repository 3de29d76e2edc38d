#pragma once
// The environment preference switch of the race scene: "Env" 1 shows the second environment
// from the first frame on; the switch flips the stored preference and reloads the scene.

#include "platform/core/component.h"

class CangeEnvironment : public platform::Component {
  KESTROVA_COMPONENT(CangeEnvironment)
 public:
  static void reflect(platform::TypeBuilder<CangeEnvironment>& t) {
    t.field("environment1", &CangeEnvironment::environment1)
        .field("environment2", &CangeEnvironment::environment2)
        .op("Changeenvironment", &CangeEnvironment::Changeenvironment);
  }
  platform::Handle<platform::GameObject> environment1, environment2;

  void onFrame() override;
  void Changeenvironment();

 private:
  bool applied_ = false;
};
