/*
 * Runs the real menu in an engine of its own for each test, stepping it frame by frame. SetUp
 * loads no scene, so a test first writes its stored values and then calls open(), which also fills
 * the menu pointer. The level number, the carousel counter and the audio pause are static and
 * outlive the engine, which is why they are put back between tests.
 */
#pragma once
// The game's main menu scene from content, loaded on a store the test sets up first, with
// helpers to press its controls and look at its objects.

#include <gtest/gtest.h>

#include <string>

#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "menu/LevelSelection.h"
#include "menu/Purchaseable.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

class MenuScene : public ::testing::Test {
 public:
  void SetUp() override {
    content::registerAll();
    auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
    engine.scenes().setBuildList(content::loadBuildList(loader));
    platform::Input::of(engine);
    platform::AudioListener::setPaused(false);
    store().setInt("accepted", 1);
    // This keeps the player name prompt away. A test that erases the store has to set it again or
    // deal with the prompt.
    store().setInt("PNENTERED", 1);
  }
  void TearDown() override {
    UIHandlerV2::lvlnumber = 0;
    LevelSelection::counter = 0;
    platform::AudioListener::setPaused(false);
  }
  // Loads the menu and runs its first frame (the handler has started).
  void open() {
    engine.scenes().loadScene("MainMenu");
    engine.frame();
    engine.frame();
    // The handler is fetched after the load on each open(), since a reload replaces the one from
    // the scene before.
    menu = UIHandlerV2::instance.get();
    ASSERT_NE(menu, nullptr);
  }
  // A missing object fails the test, but a hidden one is found. Use findPath() on the world where
  // absence is allowed.
  platform::GameObject* find(const std::string& path) {
    platform::GameObject* o = engine.world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool shown(const std::string& path) {
    platform::GameObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  // Looks at the object's own flag only, so it can be true inside a closed panel, where shown() is
  // false.
  bool shownSelf(const std::string& path) {
    platform::GameObject* o = find(path);
    return o && o->activeSelf();
  }
  std::string text(const std::string& path) {
    platform::GameObject* o = find(path);
    auto* t = o ? o->getComponent<platform::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Taps a shown, live button; fails the test otherwise.
  void press(const std::string& path) {
    platform::GameObject* o = find(path);
    auto* b = o ? o->getComponent<platform::Button>() : nullptr;
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(b && b->interactable && b->isActiveAndEnabled()) << path << " cannot be pressed";
    b->tap();
  }
  void back() {
    auto& in = platform::Input::of(engine);
    // The key is down for one frame and up for the next, so calling back() twice gives two
    // separate presses.
    in.setKey(platform::Key::Escape, true);
    engine.frame();
    in.setKey(platform::Key::Escape, false);
    engine.frame();
  }
  Purchaseable* bike(int i) { return menu->purchaseable_Items.at(static_cast<size_t>(i)).get(); }
  platform::SettingsStore& store() { return engine.store(); }

  static constexpr const char* kPanels = "/Canvas/Panels";
  static constexpr const char* kGarage = "/Canvas/Panels/Garage";

  platform::Engine engine;
  // Null until open() has run.
  UIHandlerV2* menu = nullptr;
};
