/*
 * Runs a repeating countdown and, at the end of each round, asks the player and each active rider
 * to knock itself out; PositionManager::Knockout acts only on a racer in last place. The countdown
 * and round number are static, so onStarted resets them for a new race. Once four rounds are
 * counted, onFrame returns at once.
 */
#include "standings/KnockOutRound.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "standings/PositionManager.h"
#include "standings/Positiondisplay.h"

namespace {
constexpr float kRoundLength = 21;
constexpr int kRounds = 4;
// Board rows removed go from entry 5 downwards, one per round.
constexpr int kFirstRowRemoved = 5;

void knockout(platform::GameObject* racer) {
  if (auto* standings = racer ? racer->getComponent<PositionManager>() : nullptr)
    standings->Knockout();
}
}  // namespace

float KnockOutRound::time = kRoundLength;
int KnockOutRound::timeint = 0;
int KnockOutRound::counter = 0;

void KnockOutRound::reflect(platform::TypeBuilder<KnockOutRound>& t) {
  using K = KnockOutRound;
  t.staticField("time", &K::time)
      .staticField("timeint", &K::timeint)
      .staticField("counter", &K::counter);
}

void KnockOutRound::onStarted() {
  time = kRoundLength;
  counter = 0;
}

void KnockOutRound::onFrame() {
  if (counter > kRounds - 1) return;
  GameManager* gm = GameManager::instance.get();
  time -= platform::gameTime().deltaTime();
  // Truncates, so 20.9 shows as 20 and the last second shows as 0.
  timeint = static_cast<int>(time);
  if (platform::Text* text = gm ? gm->Eliminationtimetext.get() : nullptr)
    text->text = std::to_string(timeint);

  if (time <= 0) {
    if (gm) {
      knockout(gm->PlayerBike.get());
      for (const auto& rider : gm->Aibikes)
        if (platform::GameObject* o = rider.get(); o && o->activeInHierarchy()) knockout(o);
    }
    if (Positiondisplay* board = Positiondisplay::instance.get()) {
      // counter still holds the rounds finished before this one: the first round hides entry 5,
      // the fourth 5 - 3 = 2.
      const int row = kFirstRowRemoved - counter;
      if (row >= 0 && static_cast<size_t>(row) < board->positionimagearray.size())
        if (platform::GameObject* o = board->positionimagearray[static_cast<size_t>(row)].get())
          o->setActive(false);
    }
    ++counter;
    time = kRoundLength;
  }

  // Four rounds are seen here only in the frame that ends the fourth; later frames leave at the
  // top.
  if (counter >= kRounds)
    if (platform::GameObject* panel = gm ? gm->Eliminationobject.get() : nullptr)
      panel->setActive(false);
}
