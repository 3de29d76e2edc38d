#pragma once
// Hands the controls and the chase camera to one bike of a set.

#include <vector>

#include "platform/core/component.h"

class BikeSwitch : public platform::Component {
  KESTROVA_COMPONENT(BikeSwitch)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<BikeSwitch>& t);

  std::vector<ObjectRef> Bikes;
  ObjectRef MyCamera;

  void CurrentBikeActive(int current);
};
