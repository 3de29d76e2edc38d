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

RacePilot::RacePilot(platform::Engine& engine) : engine_(engine) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->PlayerBike.get()) throw std::runtime_error("the race scene has no player bike");
  bike_ = *gm->PlayerBike.get();
}

void RacePilot::afterFrame() {
  platform::GameObject* bike = bike_.get();
  if (!bike || riding_) return;
  if (!pressedOk_ && ++frames_ >= kReadingFrames) {
    if (auto* panel = engine_.world().findObjectOfType<Instruction>()) panel->Ok();
    pressedOk_ = true;
  }
  // The hand-over switches the racers' standings on.
  auto* standings = bike->getComponent<PositionManager>();
  if (pressedOk_ && standings && standings->enabled()) {
    bike->addComponent<sim::Autopilot>();
    riding_ = true;
  }
}

}  // namespace game
