/*
 * Follows one racer round the waypoint loop and ranks it against the others. Each late frame
 * Navigation updates waypoint and lap; then, while calculatePosition is on, PositionCalculator2
 * works out the distance left in the lap and PositionCalulator compares it with the opponents'
 * values. The place moves in single steps, and opponentLogicBool remembers for each opponent
 * whether it is counted as ahead. List, flags and place must agree, so GetOpponents is followed by
 * InitializeStartingPosition wherever the list is rebuilt.
 */
#include "standings/PositionManager.h"

#include <cstring>

#include "bike/BikeControl.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/settings_store.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/LevelGroups.h"
#include "shared/SceneNames.h"
#include "shared/SettingsKeys.h"
#include "shared/WaypointContainer.h"
#include "standings/BikeAIController.h"
#include "standings/Positiondisplay.h"
#include "standings/SpeedAjustment.h"

int PositionManager::fbcounter = 0;

void PositionManager::reflect(platform::TypeBuilder<PositionManager>& t) {
  using P = PositionManager;
  t.staticField("fbcounter", &P::fbcounter);
  t.field("calculatePosition", &P::calculatePosition)
      .field("positions_Material", &P::positions_Material)
      .field("Playername", &P::Playername)
      .field("positonDisplay_Object", &P::positonDisplay_Object)
      .field("position", &P::position)
      .field("total_Contestants", &P::total_Contestants)
      .field("opponetVehicles", &P::opponetVehicles)
      .field("waypoints_Container", &P::waypoints_Container)
      .field("current_Waypoint", &P::current_Waypoint)
      .field("lap_No", &P::lap_No)
      .field("nextWaypoint_PassRadius", &P::nextWaypoint_PassRadius)
      .field("currentDistance", &P::currentDistance)
      .field("BackMoving", &P::BackMoving)
      .field("checkBackMoving", &P::checkBackMoving)
      .field("temp", &P::temp)
      .field("changingWayPoint", &P::changingWayPoint)
      .field("tempDistance", &P::tempDistance)
      .op("GetOpponents", &P::GetOpponents)
      .op("InitializeStartingPosition", &P::InitializeStartingPosition)
      .op("Navigation", &P::Navigation)
      .op("PositionCalculator2", &P::PositionCalculator2)
      .op("PositionCalulator", &P::PositionCalulator)
      .op("Knockout", &P::knockoutOp)
      .op("ZeroVelocity", &P::ZeroVelocity);
}

void PositionManager::onStarted() {
  WaypointContainer* w = gameObject().world().findObjectOfType<WaypointContainer>();
  waypoints_Container = w;
  if (calculatePosition) {
    GetOpponents();
    InitializeStartingPosition();
  }
  if (compareTag(tags::Player)) {
    setLapText(lap_No);
    Playername = platform::settings().getString(keys::playername);
  }
  startRoutine(Displaypositiondely());
  // Shared by all racers and static, so it would otherwise keep the finishers counted in an
  // earlier race.
  fbcounter = 0;
}

void PositionManager::onLateFrame() {
  Navigation();
  if (calculatePosition) {
    PositionCalculator2();
    PositionCalulator();
  }
}

// Rebuilds the list but not opponentLogicBool, whose entries go by the same index;
// InitializeStartingPosition has to run next. The total includes this racer.
void PositionManager::GetOpponents() {
  opponetVehicles.clear();
  for (PositionManager* pm : gameObject().world().findObjectsOfType<PositionManager>())
    if (&pm->gameObject() != &gameObject()) opponetVehicles.emplace_back(pm);
  total_Contestants = static_cast<int>(opponetVehicles.size()) + 1;
}

// Starts from last place and moves up one for each opponent found behind: with six racers and
// three behind, 6 - 3 = 3. While all distances are still 0 and waypoints and laps are equal,
// nobody counts as behind, so each racer begins last and PositionCalulator moves it up.
void PositionManager::InitializeStartingPosition() {
  position = total_Contestants;
  opponentLogicBool.assign(opponetVehicles.size(), false);
  for (size_t i = 0; i < opponetVehicles.size(); ++i) {
    PositionManager* o = opponetVehicles[i].get();
    if (!o) continue;
    // Distance settles the order only between racers heading for the same waypoint: an opponent on
    // an earlier one has already matched the first test, and the negated test rules out one on a
    // later waypoint.
    bool behind =
        o->current_Waypoint < current_Waypoint || o->lap_No < lap_No ||
        (currentDistance < o->currentDistance && !(current_Waypoint < o->current_Waypoint));
    if (behind) {
      opponentLogicBool[i] = false;
      --position;
    } else {
      opponentLogicBool[i] = true;
    }
  }
  refreshDisplays();
}

// Track length from waypoint index round to waypoint 0: with four waypoints and index 2, the
// segments 2-3 and 3-0. Gives 0 without a container or for a negative index.
float PositionManager::RemainingDistance(int index) const {
  const WaypointContainer* w = waypoints_Container.get();
  if (!w || index < 0) return 0;
  const auto& p = w->waypoints;
  RemainingSum& r = remaining_;
  // The same bits give the same sum.
  if (r.index == index && r.waypoints.size() == p.size() &&
      std::memcmp(r.waypoints.data(), p.data(), p.size() * sizeof(platform::Vec3)) == 0)
    return r.sum;
  float sum = 0;
  for (size_t k = static_cast<size_t>(index); k < p.size(); ++k)
    sum += platform::distance(p[k], p[(k + 1) % p.size()]);
  r.index = index;
  r.waypoints = p;
  r.sum = sum;
  return sum;
}

void PositionManager::setLapText(int lap) {
  GameManager* gm = GameManager::instance.get();
  if (platform::Text* t = gm ? gm->currentlaptext.get() : nullptr) t->text = std::to_string(lap);
}

void PositionManager::Navigation() {
  const WaypointContainer* w = waypoints_Container.get();
  if (!w || w->waypoints.empty()) return;  // a track always has its waypoints
  // The cast turns a negative index into a huge one, so this single test catches both ends of the
  // range.
  if (static_cast<size_t>(current_Waypoint) >= w->waypoints.size()) current_Waypoint = 0;
  platform::Vec3 target = w->waypoints[static_cast<size_t>(current_Waypoint)];
  // Levelled to the racer's own height, so a waypoint placed above or below it is not measured as
  // farther away.
  target.y = transform().position().y;
  currentDistance = transform().inverseTransformPoint(target).magnitude();

  // The first distance to a new waypoint becomes the baseline. Without this, a jump from 39 to the
  // old waypoint to 120 to the new one would read as riding backwards.
  if (changingWayPoint) {
    temp = currentDistance;
    changingWayPoint = false;
  }

  if (currentDistance < static_cast<float>(nextWaypoint_PassRadius)) {
    changingWayPoint = true;
    ++current_Waypoint;
    // Passing the last waypoint completes the lap. lap_No starts at 1, so with TotalLaps at 3 the
    // racer finishes when it reaches 4.
    if (static_cast<size_t>(current_Waypoint) >= w->waypoints.size()) {
      current_Waypoint = 0;
      ++lap_No;
      if (compareTag(tags::Player)) {
        setLapText(lap_No);
        if (GameManager* gm = GameManager::instance.get()) gm->LapsbasedpropsActivation();
      }
      if (GameManager::TotalLaps < lap_No) finish();
    }
  }

  // Compares this distance with the previous one. Growth of more than 1 sets BackMoving and any
  // decrease clears it; smaller growth leaves it as it was, so 50 to 50.4 does not flip the sign.
  if (checkBackMoving) {
    const float d = currentDistance, t = temp;
    if (d - 1 > t)
      BackMoving = true;
    else if (d < t)
      BackMoving = false;
    temp = d;
    GameManager* gm = GameManager::instance.get();
    if (platform::GameObject* sign = gm ? gm->wrongway.get() : nullptr) sign->setActive(BackMoving);
  }
}

// Parks a computer rider in the next free finish slot, or ends the game for the player.
void PositionManager::finish() {
  GameManager* gm = GameManager::instance.get();
  if (compareTag(tags::Ai)) {
    if (auto* driver = gameObject().getComponent<BikeAIController>()) driver->setEnabled(false);
    if (auto* pace = gameObject().getComponent<SpeedAjustment>()) pace->setEnabled(false);
    if (auto* bike = gameObject().getComponent<BikeControl>()) bike->setEnabled(false);
    // Y is not among the frozen axes, so the parked bike can still move vertically.
    if (auto* body = gameObject().getComponent<platform::Rigidbody>())
      body->setConstraints(platform::RigidbodyConstraints::FreezePositionX |
                           platform::RigidbodyConstraints::FreezePositionZ |
                           platform::RigidbodyConstraints::FreezeRotation);
    platform::GameObject* level =
        gm ? levelChild(gm->AibikeFinishposs, GameManager::lvlnumber) : nullptr;
    // The first finisher takes child 0, the next child 1. When the slots run out a rider stays
    // where it finished, though it is still counted.
    if (level && fbcounter >= 0 &&
        static_cast<size_t>(fbcounter) < level->transform().childCount()) {
      auto& slot = level->transform().child(static_cast<size_t>(fbcounter));
      transform().setPositionAndRotation(slot.position(), slot.rotation());
    }
    ++fbcounter;
  } else if (compareTag(tags::Player)) {
    // lap_No is already one past the total and has been shown, so the text is set back to the last
    // real lap.
    setLapText(GameManager::TotalLaps);
    if (gm) {
      if (platform::GameObject* panel = gm->gameplay_panel.get()) panel->setActive(false);
      gm->Gameover_fn();
    }
  }
}

// Distance to the current waypoint plus the track from there to the end of the lap: 30 and 500
// give 530. Smaller means farther ahead, within one lap.
void PositionManager::PositionCalculator2() {
  tempDistance = RemainingDistance(current_Waypoint) + currentDistance;
}

void PositionManager::PositionCalulator() {
  for (size_t i = 0; i < opponetVehicles.size(); ++i) {
    PositionManager* o = opponetVehicles[i].get();
    if (!o) {
      // An opponent is gone, so the indexes no longer hold; everything is rebuilt and the
      // comparison waits for the next frame.
      GetOpponents();
      InitializeStartingPosition();
      return;
    }
    // The distances only run to the end of each racer's own lap, so across different laps they
    // cannot be compared and the last known order stands.
    if (o->lap_No != lap_No) continue;
    if (tempDistance < o->tempDistance) {
      // Only a change of order moves the place. The flag keeps an opponent already passed from
      // being counted again every frame; equal distances change nothing.
      if (opponentLogicBool[i] && position >= 2) {
        --position;
        opponentLogicBool[i] = false;
      }
    } else if (tempDistance != o->tempDistance) {
      if (!opponentLogicBool[i] && position < total_Contestants) {
        ++position;
        opponentLogicBool[i] = true;
      }
    }
  }
}

// Returns true only when this racer was eliminated.
bool PositionManager::Knockout() {
  // Standings not switched on yet hold no position (0 of 0), which would read as last.
  if (!started()) return false;
  // First place is excluded because a lone racer is 1 of 1 and would otherwise count as last. A
  // racer that stays in recounts its opponents.
  if (position == 1 || position != total_Contestants) {
    GetOpponents();
    InitializeStartingPosition();
    return false;
  }
  GameManager* gm = GameManager::instance.get();
  if (compareTag(tags::Player)) {
    for (PositionManager* pm : gameObject().world().findObjectsOfType<PositionManager>())
      pm->calculatePosition = false;
    if (gm) gm->levelfail_fn();
  } else {
    if (gm) {
      platform::Text* alert = gm->Eliminationalerttext.get();
      if (alert) alert->text = Playername + " ELIMINATED";
      if (platform::AudioSource* sound = gm->Eliminationsound.get()) sound->play();
      if (alert) alert->gameObject().setActive(true);
    }
    // KnockOutRound asks only active riders, so this one is left out of later rounds.
    gameObject().setActive(false);
  }
  return true;
}

void PositionManager::ZeroVelocity() {
  if (auto* body = gameObject().getComponent<platform::Rigidbody>()) body->setVelocity({0, 0, 0});
}

void PositionManager::refreshDisplays() {
  if (platform::MeshRenderer* marker = positonDisplay_Object.get()) {
    // Position 0 would wrap to a huge index, hence the range test before it is used.
    size_t i = static_cast<size_t>(position - 1);
    if (position >= 1 && i < positions_Material.size())
      marker->setMaterialNames({positions_Material[i]});
  }
  if (Positiondisplay* board = Positiondisplay::instance.get())
    board->Setposition(position, Playername);
}

platform::Routine PositionManager::Displaypositiondely() {
  for (;;) {
    co_await platform::WaitRealSeconds{0.5f};
    refreshDisplays();
  }
}
