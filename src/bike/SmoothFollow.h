#pragma once
// A second follow camera that trails the object tagged "camobject", widening its view and
// pulling back as the player's bike speeds up.

#include <vector>

#include "platform/core/component.h"

class BikeControl;

class SmoothFollow : public platform::Component {
  KESTROVA_COMPONENT(SmoothFollow)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<SmoothFollow>& t);

  std::vector<ObjectRef> targets;
  bool isStore = false;
  ObjectRef target;
  float distance = 10;
  float height = 2;
  float rotationDamping = 0;
  float heightDamping = 0;
  platform::Handle<BikeControl> bikeScript;

  void onStarted() override;
  void onFrame() override;
  void onLateFrame() override;
};
