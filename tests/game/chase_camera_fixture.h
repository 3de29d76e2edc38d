#pragma once
// The player's bike on flat ground with the race controller, a small dashboard and the race
// camera carrying the chase camera, loaded as the build list's only scene.

#include <gtest/gtest.h>

#include <memory>

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "content/scene_loader.h"
#include "game_types.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"

class ChaseCameraScene : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    UIHandlerV2::lvlnumber = 1;
    auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
    engine.scenes().setBuildList({{"Gameplay", [loader](platform::World& w) {
                                     loader->load(w, KESTROVA_TEST_DATA "/chase_camera_scene.json");
                                   }}});
    engine.scenes().loadNow(0);
    engine.frame();
    find();
  }
  void TearDown() override {
    GameManager::istilt = false;
    UIHandlerV2::lvlnumber = 0;
  }

  void find() {
    platform::World& w = engine.world();
    bikeObject = w.findPath("/Bike");
    bike = bikeObject->getComponent<BikeControl>();
    body = bikeObject->getComponent<platform::Rigidbody>();
    camObject = w.findPath("/Main Camera");
    cam = camObject->getComponent<BikeCamera>();
    lens = camObject->getComponent<platform::Camera>();
    speedText = w.findPath("/Canvas/Speed")->getComponent<platform::Text>();
    gearText = w.findPath("/Canvas/Gear")->getComponent<platform::Text>();
    needle = w.findPath("/Canvas/Needle");
  }

  // The controller stops driving the bike, so tests set its speed, gear and rpm by hand, and
  // the body is held where it stands.
  void holdBike() {
    bike->setEnabled(false);
    body->setIsKinematic(true);
  }
  void frames(int n = 1) { engine.runFrames(n); }

  platform::Engine engine;
  platform::GameObject* bikeObject = nullptr;
  BikeControl* bike = nullptr;
  platform::Rigidbody* body = nullptr;
  platform::GameObject* camObject = nullptr;
  BikeCamera* cam = nullptr;
  platform::Camera* lens = nullptr;
  platform::Text* speedText = nullptr;
  platform::Text* gearText = nullptr;
  platform::GameObject* needle = nullptr;
};
