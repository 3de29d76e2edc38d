/*
 * The jump goes by scene number, whatever scene holds number 1.
 */
#include "ads/PushNotification.h"

#include "platform/core/engine.h"

void PushNotification::changeScene() {
  platform::engine().scenes().loadScene(1);
}
