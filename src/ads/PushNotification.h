#pragma once
// A scene jump to the main menu; its application id for a push-notification service is not read.

#include <string>

#include "platform/core/component.h"

class PushNotification : public platform::Component {
  KESTROVA_COMPONENT(PushNotification)
 public:
  static void reflect(platform::TypeBuilder<PushNotification>& t) {
    t.field("applicationId", &PushNotification::applicationId)
        .op("changeScene", &PushNotification::changeScene);
  }
  std::string applicationId;
  void changeScene();
};
