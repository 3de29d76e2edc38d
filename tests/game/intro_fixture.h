/*
 * Loads the Gameplay scene from content into an engine owned by the test and provides the
 * pointers, clocks and frame loops the intro tests share. A test calls load first, since gm and
 * intro are null until then and a later load replaces them; it can then tap OK, run frames and
 * look objects up by path. The level number and the sound, tilt and race switches are static and
 * outlive the engine, so set-up and tear-down reset them.
 */
#pragma once
// The game's race scene, intro included.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/register_content.h"
#include "content/scene_loader.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "race/GOAnimation.h"
#include "race/GameManager.h"
#include "race/Instruction.h"
#include "race/IntroCameraAnimation.h"
#include "standings/SpeedAjustment.h"

class IntroRace : public ::testing::Test {
 protected:
  void SetUp() override {
    content::registerAll();
    auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
    engine.scenes().setBuildList(
        {{"Gameplay", [loader](platform::World& w) { loader->load(w, "scenes/gameplay.json"); }}});
    platform::AudioListener::setPaused(false);
    GameManager::Issound = false;
    SpeedAjustment::isaibikesaccelrated = false;
  }
  void TearDown() override {
    UIHandlerV2::lvlnumber = 0;
    GameManager::istilt = false;
    SpeedAjustment::isaibikesaccelrated = false;
  }

  // Loads the race of `level` and runs its first frame (the panel's start step).
  void load(int level) {
    // Set before loading, because the start step in the first frame already picks the panel's text
    // by level.
    UIHandlerV2::lvlnumber = level;
    engine.scenes().loadNow(0);
    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->animationcamera.get(), object("/Intro/IntroRig"));
    engine.frame();
    intro = object("/Intro/IntroRig/IntroCam")->getComponent<IntroCameraAnimation>();
    ASSERT_NE(intro, nullptr);
  }

  platform::GameObject* object(const std::string& path) {
    // A missing path fails the test but still returns null, which shown and activeSelf turn into
    // false.
    platform::GameObject* o = engine.world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool shown(const std::string& path) {
    platform::GameObject* o = object(path);
    return o && o->activeInHierarchy();
  }
  bool activeSelf(const std::string& path) {
    platform::GameObject* o = object(path);
    return o && o->activeSelf();
  }
  void tapOk() {
    object("/Intro/InstructionCanvas/Instruction/Ok")->getComponent<platform::Button>()->tap();
  }
  double gameNow() { return engine.time().time(); }
  double realNow() { return engine.time().realtimeSinceStartup(); }
  // Runs frames of `realDt` until `game` seconds of game time have passed since `from`.
  void runUntilGame(double from, double game, float realDt) {
    while (gameNow() - from < game) engine.frame(realDt);
  }
  // Works at time scale 0 too, where runUntilGame would loop for ever because game time stands
  // still.
  void runUntilReal(double from, double real, float realDt) {
    while (realNow() - from < real) engine.frame(realDt);
  }

  platform::Engine engine;
  GameManager* gm = nullptr;
  IntroCameraAnimation* intro = nullptr;
};
