#pragma once
// A boost pickup: six seconds of the player's boost, a gauge, and an optional next pickup shown
// when the boost ends.

#include <cstdint>

#include "platform/core/component.h"

class BikeCamera;
class BikeControl;

class BoostPicker : public platform::Component {
  KESTROVA_COMPONENT(BoostPicker)
 public:
  static void reflect(platform::TypeBuilder<BoostPicker>& t);

  static bool isboost;
  static platform::Handle<BoostPicker> instance;
  platform::Handle<BikeCamera> bikeCamera;
  platform::Handle<platform::GameObject> nextBoost;

  void deactivateit();
  void Fillbosst();
  void hideit();

  void onStarted() override;
  void onFrame() override;
  void onTriggerEnter(platform::Collider& other) override;

 private:
  BikeControl* playerBike() const;
  // Every pickup runs the boost step, but the gauge counts seconds: it falls once per frame.
  static uint64_t gaugeFrame_;
  static bool gaugeFrameValid_;
};
