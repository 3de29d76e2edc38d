/*
 * Resets the shared menu's rate-us objects through UIHandlerV2::instance whenever the component is
 * shown. Without a live menu it does nothing, and an object that is gone is skipped by itself.
 */
#include "menu/handleRateus.h"

#include "menu/UIHandlerV2.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"

void handleRateus::onShown() {
  UIHandlerV2* menu = UIHandlerV2::instance.get();
  if (!menu) return;
  auto show = [](const UIHandlerV2::ObjectRef& o, bool on) {
    if (platform::GameObject* g = o.get()) g->setActive(on);
  };
  show(menu->thankyoustuff, false);
  show(menu->rateusstuff, true);
  if (platform::GameObject* o = menu->starstofill.get())
    if (auto* image = o->getComponent<platform::Image>()) image->fillAmount = 0;
  show(menu->thankyoubtn, false);
  show(menu->ratesubtn, false);
}
