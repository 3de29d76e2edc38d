#pragma once
// A computer rider's pace: every 4 s of real time picks a new speed cap for its driver from the
// player's situation.

#include "platform/core/component.h"
#include "platform/core/routine.h"

class BikeControl;
class PositionManager;

class SpeedAjustment : public platform::Component {
  KESTROVA_COMPONENT(SpeedAjustment)
 public:
  static void reflect(platform::TypeBuilder<SpeedAjustment>& t);

  float minimumspeed = 0;
  float maxspeed = 0;
  platform::Handle<BikeControl> bikeScript;
  platform::Handle<PositionManager> PMscript;
  platform::Handle<PositionManager> Aipmscript;
  static bool isaibikesaccelrated;
  bool islinktoplayer = false;
  bool isaveragetoplayer = false;
  bool isfullspeed = false;
  static bool followplayerspeed;

  void onStarted() override;

  // Runs from the rider's activation until its object is deactivated; pausing does not stop it.
  platform::Routine SpeedAdjuster();
  // Draws a new cap for the rider's driver from the player's situation right now.
  void AdjustCap();
};
