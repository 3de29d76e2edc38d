/*
 * Each frame this copies the place from the player's PositionManager, moves the badge image after
 * the bike and sets the matching sprite, even while the image is hidden. A place that differs from
 * the last one seen starts a routine that enables the image, waits and disables it again. The
 * image's enabled flag doubles as the sign that a pop-up is running, so two never overlap. Missing
 * objects are skipped, leaving the rest of the frame's work to go on.
 */
#include "standings/PostionSprite.h"

#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "race/GameManager.h"
#include "standings/PositionManager.h"

void PostionSprite::reflect(platform::TypeBuilder<PostionSprite>& t) {
  using S = PostionSprite;
  t.field("positionimage", &S::positionimage)
      .field("Rotationcurve", &S::Rotationcurve)
      .field("bikescript", &S::bikescript)
      .field("positionTemp", &S::positionTemp)
      .field("positonTempOld", &S::positonTempOld);
}

platform::Image* PostionSprite::image() const {
  return gameObject().getComponent<platform::Image>();
}

void PostionSprite::showPlace(platform::Image& badge) const {
  // Place 1 takes entry 0. A place of 0, as before the first reading, or one past the end of the
  // list keeps the sprite already shown.
  if (positionTemp >= 1 && static_cast<size_t>(positionTemp) <= positionimage.size())
    badge.sprite = positionimage[static_cast<size_t>(positionTemp - 1)];
}

void PostionSprite::onStarted() {
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* player = gm ? gm->PlayerBike.get() : nullptr;
  // The bike is looked up once; if it is missing now, bikescript stays null and onFrame leaves the
  // badge unmoved.
  bikescript = player ? player->getComponent<BikeControl>() : nullptr;
  startRoutine(ChangePosition1());
}

platform::Routine PostionSprite::ChangePosition1() {
  positonTempOld = positionTemp;
  co_await platform::WaitSeconds{0.5f};
  if (platform::Image* badge = image()) badge->setEnabled(false);
}

platform::Routine PostionSprite::ChangePosition() {
  platform::Image* badge = image();
  // The new place still appears, because onFrame updates the sprite, but the running pop-up is not
  // prolonged.
  if (!badge || badge->enabled()) co_return;  // a pop-up is already showing
  showPlace(*badge);
  badge->setEnabled(true);
  co_await platform::WaitSeconds{0.5f};
  // Fetched again because the image may have gone during the wait.
  if (platform::Image* still = image()) still->setEnabled(false);
}

// Eases the badge a tenth of the way a frame towards the point 2 m under the bike on screen.
void PostionSprite::followBike(const BikeControl& bike) {
  platform::Camera* camera = platform::Camera::main();
  if (!camera) return;
  const platform::Vec3 target =
      camera->worldToScreenPoint(bike.transform().position() + platform::Vec3{0, -2, 0});
  if (auto* rect = gameObject().getComponent<platform::RectTransform>()) {
    // Laid out in reference pixels under a canvas: move the offset by the screen step, scaled.
    const platform::Vec3 now = rect->screenRect().center();
    // This step is in screen pixels: a target 100 pixels away gives 10, which at a canvas scale of
    // 2 moves the offset by 5.
    const platform::Vec3 step = (platform::Vec3{target.x, target.y, 0} - now) * 0.1f;
    auto* canvas = gameObject().getComponentInParent<platform::Canvas>();
    const float scale = canvas ? canvas->scaleFactor(platform::Screen::currentSize()) : 1.0f;
    rect->anchoredPosition = rect->anchoredPosition + step / (scale > 0 ? scale : 1.0f);
  } else {
    const platform::Vec3 now = transform().position();
    transform().setPosition(platform::lerp(now, {target.x, target.y, now.z}, 0.1f));
  }
  transform().setLocalRotation(platform::Quat::euler(0, 0, Rotationcurve.evaluate(bike.steer)));
}

void PostionSprite::onFrame() {
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* player = gm ? gm->PlayerBike.get() : nullptr;
  if (auto* pm = player ? player->getComponent<PositionManager>() : nullptr)
    positionTemp = pm->position;
  if (BikeControl* bike = bikescript.get()) {
    if (bike->crash)
      transform().setLocalRotation(platform::Quat::identity());
    else
      followBike(*bike);
  }
  if (platform::Image* badge = image()) showPlace(*badge);
  if (positionTemp != positonTempOld) {
    // Stored before the routine starts, so one change of place starts one routine, not one a
    // frame.
    positonTempOld = positionTemp;
    startRoutine(ChangePosition());
  }
}
