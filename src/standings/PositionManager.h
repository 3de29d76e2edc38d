#pragma once
// One racer's standings: follows the track's waypoints, counts laps, finishes the racer, keeps
// its race position against every other racer and drives the lap text and wrong-way sign.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

class WaypointContainer;
namespace platform {
class MeshRenderer;
}

class PositionManager : public platform::Component {
  KESTROVA_COMPONENT(PositionManager)
 public:
  static void reflect(platform::TypeBuilder<PositionManager>& t);

  bool calculatePosition = true;
  std::vector<std::string> positions_Material;  // material names; entry n-1 shows n
  std::string Playername;
  platform::Handle<platform::MeshRenderer> positonDisplay_Object;
  int position = 0;
  int total_Contestants = 0;
  std::vector<platform::Handle<PositionManager>> opponetVehicles;
  std::vector<bool> opponentLogicBool;
  platform::Handle<WaypointContainer> waypoints_Container;
  int current_Waypoint = 0;
  int lap_No = 1;
  int nextWaypoint_PassRadius = 40;
  float currentDistance = 0;
  bool BackMoving = false;
  bool checkBackMoving = false;
  float temp = 0;
  bool changingWayPoint = false;
  float tempDistance = 0;
  static int fbcounter;

  void GetOpponents();
  void InitializeStartingPosition();
  void Navigation();
  float RemainingDistance(int index) const;
  void PositionCalculator2();
  void PositionCalulator();
  bool Knockout();
  void ZeroVelocity();
  platform::Routine Displaypositiondely();

  void onStarted() override;
  void onLateFrame() override;

 private:
  void refreshDisplays();
  void finish();
  // Knockout by name: operations called by name return nothing.
  void knockoutOp() { Knockout(); }
  void setLapText(int lap);
  // The last RemainingDistance sum, kept with what it was summed over: comparing the waypoints
  // costs far less than summing their distances again, and any change to them is seen.
  struct RemainingSum {
    int index = -1;
    std::vector<platform::Vec3> waypoints;
    float sum = 0;
  };
  mutable RemainingSum remaining_;
};
