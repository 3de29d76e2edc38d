/*
 * Switches one referenced panel on and off, and steps back one scene by index. The reflected names
 * expose the panel field and the three operations. A panel handle that resolves to nothing makes
 * showing and hiding do nothing.
 */
#include "menu/UIManager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

void UIManager::reflect(platform::TypeBuilder<UIManager>& t) {
  using U = UIManager;
  t.field("panelMenu", &U::panelMenu)
      .op("ShowMenu", &U::ShowMenu)
      .op("HideMenu", &U::HideMenu)
      .op("LoadMainScene", &U::LoadMainScene);
}

void UIManager::onCreated() {
  HideMenu();
}

void UIManager::ShowMenu() {
  if (platform::GameObject* o = panelMenu.get()) o->setActive(true);
}

void UIManager::HideMenu() {
  if (platform::GameObject* o = panelMenu.get()) o->setActive(false);
}

void UIManager::LoadMainScene() {
  auto& scenes = platform::engine().scenes();
  // The first scene has none before it.
  if (scenes.currentIndex() > 0) scenes.loadScene(scenes.currentIndex() - 1);
}
