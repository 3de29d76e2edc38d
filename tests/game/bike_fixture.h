#pragma once
// A bike from the game's prefab standing on flat ground, ready to ride.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bike/BikeControl.h"
#include "content/scene_loader.h"
#include "game_types.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

class BikeOnGround : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    auto dir =
        std::filesystem::temp_directory_path() / ("kestrova-bike-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    scene_ = dir / "bike_scene.json";
    std::ofstream(scene_) << R"({"objects": [
      {"name": "Ground", "tag": "street", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [8000, 1, 8000]}}]},
      {"name": "Bike", "prefab": "prefabs/bike.json", "position": [0, 0.75, 0],
       "override": [{"type": "BikeControl", "fields": {"activeControl": true, "isai": true}}]}
    ]})";
    content::SceneLoader loader(KESTROVA_SOURCE_DIR "/content");
    loader.load(engine.world(), scene_.string());
    bike = engine.world().findPath("/Bike")->getComponent<BikeControl>();
    body = bike->gameObject().getComponent<platform::Rigidbody>();
    ASSERT_EQ(bike->wheels.size(), 2u);
  }
  void TearDown() override { std::filesystem::remove(scene_); }

  platform::WheelCollider& front() { return *bike->wheels[0].collider.get(); }
  platform::WheelCollider& rear() { return *bike->wheels[1].collider.get(); }
  // One run of the controller's physics step on its own, as inside a fixed step.
  void controllerStep() {
    engine.time().setInFixedStep(true);
    bike->onPhysicsStep();
    engine.time().setInFixedStep(false);
  }
  void ride(float seconds) { engine.runFrames(static_cast<int>(seconds * 60)); }
  // Moving along the bike's forward axis at a given speed (speed units).
  void moving(float speed) { body->setVelocity(bike->transform().forward() * (speed / 2.7f)); }

  platform::Engine engine;
  BikeControl* bike = nullptr;
  platform::Rigidbody* body = nullptr;
  std::filesystem::path scene_;
};
