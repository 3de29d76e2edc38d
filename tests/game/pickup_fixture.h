/*
 * Builds a race scene in code, so that a test can lay a pickup, run a frame and have it collected
 * without riding. SetUp fills the controller's references before switching it on, and the tests
 * read the results back from gm, the text, the sounds and the gauge. A pickup is taken either
 * through enter(), which calls its trigger handler directly, or by moving bikeObject and letting
 * physics report the contact. Some results live in static members that outlast a test, so TearDown
 * resets them.
 */
#pragma once
// A small race scene for the track pickups: the race controller with its boost, cash and fuel
// parts wired, the player's bike (its controller switched off, so tests set speed and crash) with
// a collider tagged "pcollider", the race camera pointing at it, and helpers to lay pickups.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "game_types.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "race/BoostPicker.h"
#include "race/FuelManager.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

class PickupScene : public ::testing::Test {
 protected:
  using GameObject = platform::GameObject;

  void SetUp() override {
    game::registerAllTypes();
    platform::PhysicsWorld::of(engine);
    platform::World& w = engine.world();

    bikeObject = &w.createObject("PlayerBike");
    // Kept inactive while it is put together, so its components come alive with the setup
    // complete.
    bikeObject->setActive(false);
    bike = &bikeObject->addComponent<BikeControl>();
    bike->setEnabled(false);
    auto& body = bikeObject->addComponent<platform::Rigidbody>();
    // Kinematic and without gravity, the bike stays where a test puts it instead of falling
    // between frames.
    body.setIsKinematic(true);
    body.useGravity = false;
    bikeCollider = &w.createObject("BikeCollider", bikeObject);
    bikeCollider->setTag(tags::pcollider);
    bikeCollider->addComponent<platform::BoxCollider>().setSize({0.4f, 1, 2});
    // Pickups are laid at the origin by default, 50 m away, so nothing is touched until a test
    // moves the bike or calls enter().
    bikeObject->transform().setPosition({0, 0, -50});
    bikeObject->setActive(true);

    auto& cam = w.createObject(names::MainCamera).addComponent<BikeCamera>();
    cam.setEnabled(false);
    cam.bikeScript = bike;
    camera = &cam;

    auto& gmObject = w.createObject("GameManager");
    gmObject.setActive(false);
    gm = &gmObject.addComponent<GameManager>();
    gm->Bikes = {bikeObject->handle()};
    gm->Boostobj = hidden("BoostVisual");
    gm->uiboosteffect = hidden("BoostEffect");
    gm->boosterEFX = hidden("BoosterEFX");
    gm->BikesunlockAlert = hidden("BikesUnlocked");
    gm->CameraParticles = hidden("Celebration");
    gm->lowfuelalert = hidden("LowFuel");
    gm->Refuelpanel = hidden("Refuel");
    gm->Filledpanel = hidden("Filled");
    engineSound = &w.createObject("EngineSound");
    gm->Sounds = {engineSound->handle()};
    gm->Boostpicksound = sound("BoostSound");
    gm->Coinspicksound = sound("CoinSound");
    gm->CashPickSound = sound("CashSound");
    gm->fuelpicksound = sound("FuelSound");
    auto& cashText = w.createObject("ExtraCashAmount").addComponent<platform::Text>();
    cashText.text = "0";
    gm->Extracashtext = &cashText;
    auto& gauge = w.createObject("BoostGauge").addComponent<platform::Slider>();
    // The range is set before the value, so 6 is already allowed when it is set and the gauge
    // starts full.
    gauge.setMaxValue(6);
    gauge.setValue(6);
    gm->Boostslider = &gauge;
    boostGauge = &gauge;
    gmObject.setActive(true);
  }

  void TearDown() override {
    // The engine goes with the fixture, so a kept instance would point to a destroyed component,
    // and a kept total would leak into the next test.
    BoostPicker::isboost = false;
    BoostPicker::instance = nullptr;
    GameManager::Extracash = 0;
  }

  GameObject& hidden(const std::string& name) {
    GameObject& o = engine.world().createObject(name);
    o.setActive(false);
    return o;
  }
  platform::AudioSource& sound(const std::string& name) {
    GameObject& o = hidden(name);
    auto& s = o.addComponent<platform::AudioSource>();
    // Cleared while the object is still inactive; otherwise switching it on could play the sound
    // and playCount() would not start at zero.
    s.playOnAwake = false;
    o.setActive(true);
    return s;
  }

  // A 2 m trigger cube with a visible model as its first child and the given component.
  template <class C>
  C& pickup(const std::string& name, platform::Vec3 at = {}) {
    platform::World& w = engine.world();
    GameObject& o = w.createObject(name);
    // Switched on only after the trigger, the model child and the component are in place.
    o.setActive(false);
    o.transform().setPosition(at);
    auto& zone = o.addComponent<platform::BoxCollider>();
    zone.setSize({2, 2, 2});
    zone.setIsTrigger(true);
    w.createObject(name + "Model", &o);
    C& c = o.addComponent<C>();
    o.setActive(true);
    return c;
  }

  // What the physics layer delivers when `collider` enters the pickup's volume.
  void enter(platform::Component& pickup, GameObject& collider) {
    // The collider object must have a Collider, because the result of the lookup is dereferenced
    // unchecked.
    pickup.onTriggerEnter(*collider.getComponent<platform::Collider>());
  }
  void enter(platform::Component& pickup) { enter(pickup, *bikeCollider); }
  // A collider of some other rider, tagged `tag`.
  GameObject& otherCollider(const std::string& tag) {
    GameObject& o = engine.world().createObject("Other" + tag);
    o.setTag(tag);
    o.addComponent<platform::BoxCollider>();
    return o;
  }

  void frames(int n = 1) { engine.runFrames(n); }
  // Converts at 60 frames a second and rounds, so 0.1 s gives 6 frames despite float error.
  void advance(float seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }
  float now() { return static_cast<float>(engine.time().time()); }
  // An empty handle counts as not shown, and a hidden parent is not considered.
  bool shown(const platform::Handle<GameObject>& o) const { return o && o->activeSelf(); }

  platform::Engine engine;
  GameObject* bikeObject = nullptr;
  GameObject* bikeCollider = nullptr;
  GameObject* engineSound = nullptr;
  BikeControl* bike = nullptr;
  BikeCamera* camera = nullptr;
  GameManager* gm = nullptr;
  platform::Slider* boostGauge = nullptr;
};
