#pragma once
// The position board: one row per racer in race order, the player's row in green.

#include <string>
#include <vector>

#include "platform/core/component.h"

class Positiondisplay : public platform::Component {
  KESTROVA_COMPONENT(Positiondisplay)
 public:
  static void reflect(platform::TypeBuilder<Positiondisplay>& t);
  static platform::Handle<Positiondisplay> instance;

  std::vector<platform::Handle<platform::GameObject>> positionimagearray;
  platform::Handle<platform::GameObject> bgfor7, bgfor5, bgfor2;

  void Setposition(int num, std::string name);
  void activatedisplayimage();
  void activatebgs();
  void wrongway();

  void onCreated() override { instance = this; }
  void onStarted() override;
};
