#pragma once
// A menu panel shown and hidden by controls, hidden when created; and a way back one scene.

#include "platform/core/component.h"

class UIManager : public platform::Component {
  KESTROVA_COMPONENT(UIManager)
 public:
  static void reflect(platform::TypeBuilder<UIManager>& t);

  platform::Handle<platform::GameObject> panelMenu;

  void onCreated() override;
  void ShowMenu();
  void HideMenu();
  // Loads the scene before the current one in build order.
  void LoadMainScene();
};
