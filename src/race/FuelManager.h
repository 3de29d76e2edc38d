#pragma once
// The fuel gauge of the fuel level: the player's bike burns fuel while it moves, the gauge shows
// three colour bands and a low-fuel alert, and an empty tank freezes the race behind the refuel
// panel.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Slider;
}  // namespace platform

class FuelManager : public platform::Component {
  KESTROVA_COMPONENT(FuelManager)
 public:
  static void reflect(platform::TypeBuilder<FuelManager>& t);

  // Its value is the fuel in the tank; a full tank is 30.
  platform::Handle<platform::Slider> Fuelslider;
  platform::Color Greeancolor;
  platform::Color Yellowcolor;
  platform::Color Redcolor;
  static platform::Handle<FuelManager> instance;

  void Refuel();

  void onCreated() override;
  void onFrame() override;

 private:
  void colourGauge(const platform::Color& colour) const;
};
