#pragma once
// The position badge: a small image of the player's place that floats below the player's bike
// on screen, tilts with the steering, and pops up for half a second when the place changes.

#include <string>
#include <vector>

#include "bike/SteerCurve.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

class BikeControl;
namespace platform {
class Image;
}

class PostionSprite : public platform::Component {
  KESTROVA_COMPONENT(PostionSprite)
 public:
  static void reflect(platform::TypeBuilder<PostionSprite>& t);

  std::vector<std::string> positionimage;  // sprite names; entry k-1 shows place k
  SteerCurve Rotationcurve;                // steering -1..1 to tilt in degrees
  platform::Handle<BikeControl> bikescript;
  int positionTemp = 0;
  int positonTempOld = 0;

  platform::Routine ChangePosition();
  platform::Routine ChangePosition1();

  void onStarted() override;
  void onFrame() override;

 private:
  platform::Image* image() const;
  void showPlace(platform::Image& image) const;
  void followBike(const BikeControl& bike);
};
