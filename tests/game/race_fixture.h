#pragma once
// The game's race scene of one level, its HUD shown as at the intro's hand-over, with helpers to
// end the race, look at objects and let game time pass.

#include <gtest/gtest.h>

#include <string>

#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "standings/PositionManager.h"

class RaceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    content::registerAll();
    auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
    engine.scenes().setBuildList(content::loadBuildList(loader));
    platform::AudioListener::setPaused(false);
    GameManager::Issound = false;
  }
  void TearDown() override {
    UIHandlerV2::lvlnumber = 0;
    platform::AudioListener::setPaused(false);
    GameManager::Issound = false;
  }
  void load(int level) {
    UIHandlerV2::lvlnumber = level;
    engine.scenes().loadScene("Gameplay");
    engine.frame();
    // The HUD waits for the intro's hand-over; these tests look at it as the race shows it.
    platform::GameObject* hud = engine.world().findPath("/Canvas");
    ASSERT_NE(hud, nullptr);
    ASSERT_FALSE(hud->activeSelf());
    hud->setActive(true);
    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(GameManager::lvlnumber, level);
  }
  // Ends the race with the player in place p.
  void finish(int p, int checkpoints = 0) {
    player()->position = p;
    gm->checkpointspicked_int = checkpoints;
    gm->Gameover_fn();
  }
  PositionManager* player() { return gm->PlayerBike->getComponent<PositionManager>(); }
  bool shown(const std::string& path) {
    platform::GameObject* o = engine.world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& path) {
    platform::GameObject* o = engine.world().findPath(path);
    return o && o->getComponent<platform::Text>() ? o->getComponent<platform::Text>()->text
                                                  : "<none>";
  }
  // Frames for `seconds` of game time, or of real time once the game time stands still.
  void advance(float seconds) {
    const float end = engine.time().time() + seconds;
    for (int n = static_cast<int>(seconds * 60) + 2; n > 0 && engine.time().time() < end - 1e-4f;
         --n)
      engine.frame();
  }
  platform::SettingsStore& store() { return engine.store(); }
  float timeScale() { return engine.time().timeScale(); }

  platform::Engine engine;
  GameManager* gm = nullptr;
};
