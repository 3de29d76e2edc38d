/*
 * Gives one bike of the list the controls and takes them from the others in the same pass, aiming
 * the chase camera at the chosen one on the way. An index that matches no live bike, such as -1,
 * leaves all of them without controls and the camera on its old target.
 */
#include "bike/BikeSwitch.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/core/game_object.h"

void BikeSwitch::reflect(platform::TypeBuilder<BikeSwitch>& t) {
  t.field("Bikes", &BikeSwitch::Bikes)
      .field("MyCamera", &BikeSwitch::MyCamera)
      .op("CurrentBikeActive", &BikeSwitch::CurrentBikeActive);
}

void BikeSwitch::CurrentBikeActive(int current) {
  platform::GameObject* cam = MyCamera.get();
  BikeCamera* chase = cam ? cam->getComponent<BikeCamera>() : nullptr;
  for (size_t i = 0; i < Bikes.size(); ++i) {
    platform::GameObject* bike = Bikes[i].get();
    if (!bike) continue;
    BikeControl* control = bike->getComponent<BikeControl>();
    const bool chosen = static_cast<int>(i) == current;
    if (chosen && chase) {
      chase->target = bike->handle();
      chase->Switch = 0;
      // A bike without a BikeControl is still followed, but the camera keeps the previous bike's
      // views and rider.
      if (control) {
        chase->cameraSwitchView = control->bikeSetting.cameraSwitchView;
        chase->BikerMan = control->bikeSetting.bikerMan;
      }
    }
    if (control) control->activeControl = chosen;
  }
}
