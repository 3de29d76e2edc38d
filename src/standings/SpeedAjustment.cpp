#include "standings/SpeedAjustment.h"

#include <algorithm>

#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"
#include "standings/BikeAIController.h"
#include "standings/PositionManager.h"

bool SpeedAjustment::isaibikesaccelrated = false;
bool SpeedAjustment::followplayerspeed = false;

namespace {
constexpr float kAdjustEvery = 4.0f;  // seconds of real time
constexpr float kSlowSpeed = 10.0f;
constexpr float kTrailDistance = 50.0f;
constexpr float kStandingSpeed = 2.0f;
constexpr int kHard = 1;
// The Hard riders' own range, and the gap along the lap at which their band is full.
constexpr float kHardMinimum = 190;
constexpr float kHardMaximum = 230;
constexpr float kBandGap = 200;
// Far behind the player the cap rises by half (it binds only once a boost lifts the bike past
// its motor's top speed); far ahead it falls by this share, so a leader waits.
constexpr float kBandAhead = 0.3f;
// Hard riders take the bends this much over a brake zone's speed, and a trailing rider more.
constexpr float kHardBend = 1.4f;
constexpr float kBandBend = 0.2f;
}  // namespace

void SpeedAjustment::reflect(platform::TypeBuilder<SpeedAjustment>& t) {
  using S = SpeedAjustment;
  t.staticField("isaibikesaccelrated", &S::isaibikesaccelrated)
      .staticField("followplayerspeed", &S::followplayerspeed);
  t.field("minimumspeed", &S::minimumspeed)
      .field("maxspeed", &S::maxspeed)
      .field("bikeScript", &S::bikeScript)
      .field("PMscript", &S::PMscript)
      .field("Aipmscript", &S::Aipmscript)
      .field("islinktoplayer", &S::islinktoplayer)
      .field("isaveragetoplayer", &S::isaveragetoplayer)
      .field("isfullspeed", &S::isfullspeed)
      .op("AdjustCap", &S::AdjustCap);
}

void SpeedAjustment::onStarted() {
  GameManager* gm = GameManager::instance.get();
  if (platform::GameObject* player = gm ? gm->PlayerBike.get() : nullptr) {
    bikeScript = player->getComponent<BikeControl>();
    PMscript = player->getComponent<PositionManager>();
  }
  Aipmscript = gameObject().getComponent<PositionManager>();
  isaibikesaccelrated = false;
  followplayerspeed = true;
  startRoutine(SpeedAdjuster());
}

platform::Routine SpeedAjustment::SpeedAdjuster() {
  // A zero wait: the first cap is drawn one frame plus the period after activation.
  co_await platform::NextFrame{};
  for (;;) {
    co_await platform::WaitRealSeconds{kAdjustEvery};
    AdjustCap();
  }
}

void SpeedAjustment::AdjustCap() {
  // Without the player's bike there is no situation to pace by, without a driver nothing to cap.
  const BikeControl* player = bikeScript.get();
  auto* driver = gameObject().getComponent<BikeAIController>();
  if (!player || !driver) return;

  const bool crashed = player->crash;
  const bool slow = player->speed < kSlowSpeed;
  const bool underWay = isaibikesaccelrated;
  // Riders whose standings are missing are taken as not trailing.
  const PositionManager* mine = Aipmscript.get();
  const PositionManager* theirs = PMscript.get();
  const bool trails = mine && theirs && mine->tempDistance - theirs->tempDistance >= kTrailDistance;

  float& cap = driver->maximumSpeed;
  auto range = [&cap](float a, float b) { cap = platform::random().range(a, b); };
  // A bike at rest reads a few hundredths from its suspension settling, and one resting against
  // a barrier about 1; counted as moving, a standing player drew caps just above 0 that stopped
  // every rider dead instead of letting them ride flat out (a cap at or below 0 lifts the
  // throttle cut).
  const float playerSpeed = player->speed < kStandingSpeed ? 0.0f : player->speed;
  auto follow = [&] { range(playerSpeed - 1, playerSpeed); };
  // A stalled player holds the riders back once racing; before the start lights they cruise.
  auto holdBack = [&] {
    if (underWay)
      range(5, 10);
    else
      range(80, 85);
  };

  if (isaveragetoplayer) {
    if (crashed)
      range(5, 10);
    else if (slow || !underWay)
      holdBack();
    else if (trails)
      range(220, 240);
    else
      range(minimumspeed, maxspeed);
  }
  if (islinktoplayer) {
    if (crashed)
      range(5, 10);
    else if (slow || !underWay)
      holdBack();
    else if (trails)
      range(220, 240);
    else if (followplayerspeed)
      follow();
  }
  if (isfullspeed) {
    if (crashed || (slow && underWay))
      range(5, 10);
    else
      range(200, 250);
  }
  if (followplayerspeed) follow();

  // Hard: the rider races its own range from the start, whatever the player's speed and under the
  // same top speed as the player (a speed gate's hold on it lasts until the next draw), with a
  // rubber band on the gap along the lap while both are on the same lap: trailing, it takes the
  // bends faster and its cap rises; leading, its cap falls; fully 200 m from the player.
  if (platform::settings().getInt(keys::Difficulty) == kHard) {
    const bool together = mine && theirs && mine->lap_No == theirs->lap_No;
    const float gap = together ? mine->tempDistance - theirs->tempDistance : 0;
    const float behind = platform::mathf::clamp(gap / kBandGap, 0, 1);
    const float ahead = platform::mathf::clamp(-gap / kBandGap, 0, 1);
    const float band = (1 + 0.5f * behind) * (1 - kBandAhead * ahead);
    range(kHardMinimum * band, kHardMaximum * band);
    driver->bendSpeedFactor = kHardBend + kBandBend * behind;
    if (auto* own = gameObject().getComponent<BikeControl>())
      own->bikeSetting.LimitForwardSpeed =
          std::max(own->bikeSetting.LimitForwardSpeed, player->bikeSetting.LimitForwardSpeed);
  }
}
