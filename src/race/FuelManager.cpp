/*
 * Drains the player's fuel while the bike moves, colours the gauge by level and stops time when it
 * runs out. The slider's value is the fuel itself, so onFrame lowers it and then judges the new
 * value in the same frame. Refuel just refills the slider; GameManager closes the panel and
 * restarts time.
 */
#include "race/FuelManager.h"

#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "race/GameManager.h"

platform::Handle<FuelManager> FuelManager::instance;

namespace {
constexpr float kFullTank = 30;
constexpr float kBurnAboveSpeed = 10;
// A full tank lasts 30 / 0.75 = 40 s of riding above the burn speed.
constexpr float kBurnPerSecond = 0.75f;

platform::Color rgba8(int r, int g, int b, int a) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
void show(const GameManager::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void FuelManager::reflect(platform::TypeBuilder<FuelManager>& t) {
  using F = FuelManager;
  t.field("Fuelslider", &F::Fuelslider)
      .field("Greeancolor", &F::Greeancolor)
      .field("Yellowcolor", &F::Yellowcolor)
      .field("Redcolor", &F::Redcolor)
      .op("Refuel", &F::Refuel);
}

void FuelManager::onCreated() {
  Greeancolor = rgba8(0, 128, 0, 255);
  Yellowcolor = rgba8(255, 255, 0, 255);
  Redcolor = rgba8(255, 0, 0, 255);
  instance = this;
}

void FuelManager::Refuel() {
  if (platform::Slider* gauge = Fuelslider.get()) gauge->setValue(kFullTank);
}

void FuelManager::colourGauge(const platform::Color& colour) const {
  platform::Slider* gauge = Fuelslider.get();
  platform::RectTransform* fill = gauge ? gauge->fillRect.get() : nullptr;
  if (!fill) return;
  if (auto* image = fill->gameObject().getComponent<platform::Image>()) image->color = colour;
}

void FuelManager::onFrame() {
  platform::Slider* gauge = Fuelslider.get();
  if (!gauge) return;
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* bikeObject = gm ? gm->PlayerBike.get() : nullptr;
  BikeControl* bike = bikeObject ? bikeObject->getComponent<BikeControl>() : nullptr;
  // Game time: nothing burns while the race is frozen.
  if (bike && bike->speed > kBurnAboveSpeed)
    gauge->setValue(gauge->value() - kBurnPerSecond * platform::gameTime().deltaTime());

  const float v = gauge->value();
  platform::GameObject* alert = gm ? gm->lowfuelalert.get() : nullptr;
  // The bands overlap so that fractions leave no gap, and the earlier branch wins: 15.5 is green
  // and 7.5 is yellow.
  if (v > 15 && v < 31) {
    colourGauge(Greeancolor);
    if (alert) alert->setActive(false);
  } else if (v > 7 && v < 16) {
    colourGauge(Yellowcolor);
    if (alert) alert->setActive(false);
  } else if (v > 0 && v < 8) {
    colourGauge(Redcolor);
    if (alert && !alert->activeSelf()) alert->setActive(true);
  }

  // At zero no band matches, so the gauge colour and the alert stay as they were.
  if (v <= 0) {
    if (gm) {
      gm->DeactivateBikeSounds();
      show(gm->Refuelpanel, true);
    }
    // Time stays stopped until GameManager::playafterrefuel or levelfail_fn sets the scale back to
    // 1.
    platform::gameTime().setTimeScale(0);
  }
}
