// Blob shadows find the ground below their object and darken it there; particle effects emit
// while they play and fade out after.

#include "gl_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/particle_effect.h"

namespace render_test {
namespace {

class ShadowsAndParticles : public GlTest {
 protected:
  // A camera 6 m up looking straight down at an unlit grey ground whose top is y = 0.
  Camera& lookDown() {
    Camera& cam = camera({0, 0, 0, 1});
    cam.transform().setPosition({0, 6, 0});
    cam.transform().setRotation(Quat::euler(90, 0, 0));
    GameObject& g =
        box("Ground", {0, -0.5f, 0}, {40, 1, 40}, material("unlit", {0.6f, 0.6f, 0.6f, 1}));
    g.addComponent<BoxCollider>().setSize({40, 1, 40});
    return cam;
  }
  // A body carrying the shadow, with a collider below it as a bike has its wheels.
  BlobShadow& shadowAt(Vec3 at) {
    GameObject& o = world().createObject("Bike");
    o.transform().setPosition(at);
    GameObject& wheel = world().createObject("Wheel", &o);
    wheel.transform().setLocalPosition({0, -0.6f, 0});
    wheel.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.6f});
    Rigidbody& rb = o.addComponent<Rigidbody>();
    rb.setIsKinematic(true);
    BlobShadow& s = o.addComponent<BlobShadow>();
    s.size = {2, 0, 3};
    s.opacity = 0.8f;
    return s;
  }
};

TEST_F(ShadowsAndParticles, AShadowFallsOnTheGroundBelowItsOwnBodyAndNotBeyondTenMetres) {
  lookDown();
  GameObject& roof = world().createObject("Trigger above the ground");
  roof.transform().setPosition({0, 0.5f, 0});
  roof.addComponent<BoxCollider>().setSize({4, 0.2f, 4});
  roof.getComponent<BoxCollider>()->setIsTrigger(true);
  BlobShadow& s = shadowAt({0, 1, 0});
  frame();
  auto spot = s.findSpot();
  ASSERT_TRUE(spot.has_value());
  EXPECT_NEAR(spot->center.y, 0.0f, 0.01f);
  EXPECT_NEAR(spot->height, 1.0f, 0.01f);
  const Rgba under = centre(), aside = pixel(4, 4);
  EXPECT_LT(under.r, aside.r - 60);
  // Turned with the object's heading: 3 m long along its forward, 2 m across.
  s.transform().setRotation(Quat::euler(0, 90, 0));
  frame();
  EXPECT_NEAR(std::fabs(s.findSpot()->forward.x), 1.0f, 1e-3f);

  s.transform().setPosition({0, 11, 0});
  frame();
  EXPECT_FALSE(s.findSpot().has_value());
  EXPECT_TRUE(near(centre(), {0.6f, 0.6f, 0.6f, 1}));
}

TEST_F(ShadowsAndParticles, AnEffectEmitsWhilePlayingAndItsParticlesFadeAfterItStops) {
  lookDown();
  frame();
  const int groundOnly = renderer().lastFrame().drawCalls;
  GameObject& o = world().createObject("Sparks");
  o.transform().setPosition({0, 1, 0});
  ParticleEffect& e = o.addComponent<ParticleEffect>();
  e.emissionRate = 120;
  e.startColor = {0.2f, 0.4f, 1, 1};
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(renderer().lastFrame().drawCalls, groundOnly + 1);
  const Rgba lit = centre();
  EXPECT_GT(lit.b, 153 + 20);  // light added over the grey ground
  e.stop();
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(renderer().lastFrame().drawCalls, groundOnly);
  EXPECT_TRUE(near(centre(), {0.6f, 0.6f, 0.6f, 1}));
}

}  // namespace
}  // namespace render_test
