#pragma once
// An end-of-race panel (victory or failure): shows its buttons after a delay, and holds the
// player's bike on the brakes while it is up.

#include <string>
#include <vector>

#include "platform/core/component.h"

class BikeCamera;
namespace platform {
class Image;
class Rigidbody;
class Text;
}  // namespace platform

class Activation : public platform::Component {
  KESTROVA_COMPONENT(Activation)
 public:
  static void reflect(platform::TypeBuilder<Activation>& t);

  platform::Handle<platform::GameObject> Notification;
  platform::Handle<platform::GameObject> panel;
  platform::Handle<platform::Text> levelText;
  platform::Handle<BikeCamera> bikeCamera;
  platform::Handle<platform::Rigidbody> r;
  platform::Handle<platform::Image> Yourpositonobj;
  std::vector<std::string> positionSprites;  // sprite names; entry p-1 shows place p

  void activate();
  void ActivateFail();

  void onShown() override;
  void onFrame() override;
  void onHidden() override;
};
