/*
 * Stands in for the player until the autopilot takes over: afterFrame waits, dismisses the
 * instruction panel, notes when the race goes on and adds the autopilot once the delay is over.
 */
#include "app/game/race_pilot.h"

#include <stdexcept>

#include "app/sim/autopilot.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "race/GameManager.h"
#include "race/Instruction.h"
#include "standings/PositionManager.h"

namespace game {

namespace {
// How long the player reads the instruction panel.
constexpr int kReadingFrames = 60;
}  // namespace

RacePilot::RacePilot(platform::Engine& engine, double startDelay)
    : engine_(engine), startDelay_(startDelay) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->PlayerBike.get()) throw std::runtime_error("the race scene has no player bike");
  bike_ = *gm->PlayerBike.get();
}

void RacePilot::afterFrame() {
  platform::GameObject* bike = bike_.get();
  if (!bike || riding_) return;
  // The 60th call presses OK. With no panel in the scene the step still counts as done, so the
  // pilot does not get stuck.
  if (!pressedOk_ && ++frames_ >= kReadingFrames) {
    if (auto* panel = engine_.world().findObjectOfType<Instruction>()) panel->Ok();
    pressedOk_ = true;
  }
  // The hand-over switches the racers' standings on.
  auto* standings = bike->getComponent<PositionManager>();
  const double now = engine_.time().time();
  if (raceOnAt_ < 0 && pressedOk_ && standings && standings->enabled()) raceOnAt_ = now;
  // With a delay of 0 this holds in the same call that set raceOnAt_.
  if (raceOnAt_ >= 0 && now - raceOnAt_ >= startDelay_) {
    bike->addComponent<sim::Autopilot>();
    riding_ = true;
  }
}

}  // namespace game
