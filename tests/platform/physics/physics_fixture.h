#pragma once
// An engine with a physics world, a flat ground box whose top is y = 0, and helpers to build
// bodies and run fixed steps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace physics_test {

using namespace platform;

constexpr float kStep = 0.02f;

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;
  PhysicsWorld& physics = PhysicsWorld::of(engine);

  // One fixed step per frame.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
  void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }

  GameObject& staticBox(const std::string& name, Vec3 position, Vec3 size,
                        GameObject* parent = nullptr) {
    GameObject& o = engine.world().createObject(name, parent);
    o.transform().setPosition(position);
    o.addComponent<BoxCollider>().setSize(size);
    return o;
  }
  // A 100 x 1 x 100 box whose top face is at y = 0.
  GameObject& ground() { return staticBox("Ground", {0, -0.5f, 0}, {100, 1, 100}); }

  Rigidbody& dynamicBox(const std::string& name, Vec3 position, Vec3 size, float mass = 1) {
    GameObject& o = staticBox(name, position, size);
    Rigidbody& rb = o.addComponent<Rigidbody>();
    rb.setMass(mass);
    return rb;
  }
};

// Records the contact callbacks its object receives.
class ContactLog : public Component {
  KESTROVA_COMPONENT(ContactLog)
 public:
  std::vector<std::string> events;
  std::vector<Collision> collisions;
  bool destroyOtherOnEnter = false;

  void onTriggerEnter(Collider& other) override {
    events.push_back("enter " + other.name());
    if (destroyOtherOnEnter) other.gameObject().world().destroy(other.gameObject());
  }
  void onTriggerExit(Collider& other) override { events.push_back("exit " + other.name()); }
  void onCollisionEnter(const Collision& c) override {
    events.push_back("collide " + c.object->name());
    collisions.push_back(c);
  }
};

}  // namespace physics_test
