// What the renderer uploads and draws over many frames: meshes once per pointer, nothing for
// objects out of view, and no GL error from a frame using every kind of drawing.

#include "gl_fixture.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/light.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"

namespace render_test {
namespace {

using Caches = GlTest;

// Checks the renderer's caches and culling by building small scenes, drawing frames and reading
// the counters in lastFrame. Those counters cover a single frame, so each test reads them right
// after the frame it means to check. Every test gets its own engine and renderer from the fixture,
// which is why first uploads can be counted exactly.
TEST_F(Caches, AMeshIsUploadedOnceAndAgainOnlyWhenItsPointerChanges) {
  camera();
  // B and C hold the same pointer and A has a mesh of its own, so three objects make two uploads.
  // That B and C use different shaders makes no difference.
  auto shared = std::make_shared<Mesh>(content::boxMesh({1, 1, 1}));
  box("A", {-1, 0, 6}, {1, 1, 1}, material("lit", Color::white()));
  GameObject& b = meshObject("B", shared, material("lit", Color::white()), {1, 0, 6});
  meshObject("C", shared, material("unlit", Color::white()), {0, 1, 6});
  frame();
  EXPECT_EQ(renderer().lastFrame().meshUploads, 2);  // A's and the shared one
  // Summed over the frames, as an upload in the middle of the run would not show in the last
  // frame's counter.
  int later = 0;
  for (int i = 0; i < 20; ++i) {
    frame();
    later += renderer().lastFrame().meshUploads;
  }
  EXPECT_EQ(later, 0);
  // Same geometry behind a new pointer is new geometry.
  b.getComponent<MeshFilter>()->mesh = std::make_shared<Mesh>(*shared);
  // C still draws the old mesh, which stays uploaded, so only B's copy is new.
  frame();
  EXPECT_EQ(renderer().lastFrame().meshUploads, 1);
  frame();
  EXPECT_EQ(renderer().lastFrame().meshUploads, 0);
}

// A copy nothing drew for a while is freed, so showing its object again uploads it again; a
// short absence keeps it.
TEST_F(Caches, AMeshUnusedForAWhileIsFreedAndABrieflyHiddenOneKept) {
  camera();
  GameObject& b = box("Box", {0, 0, 6}, {1, 1, 1}, material("lit", Color::white()));
  frame();
  EXPECT_EQ(renderer().lastFrame().meshUploads, 1);
  // The limit lies somewhere between 30 and 400 hidden frames, and the test leaves its exact value
  // open. The second case starts from a mesh the first has just drawn.
  const struct {
    int hiddenFrames;
    int uploadsWhenShown;
  } cases[] = {{30, 0}, {400, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hiddenFrames);
    b.setActive(false);
    for (int i = 0; i < c.hiddenFrames; ++i) frame();
    b.setActive(true);
    frame();
    EXPECT_EQ(renderer().lastFrame().meshUploads, c.uploadsWhenShown);
  }
}

TEST_F(Caches, APictureIsUploadedAgainOnlyWhenItsVersionRises) {
  camera();
  Picture p;
  p.width = p.height = 1;
  p.pixels = {255, 0, 0, 255};
  // The picture to edit later is the shared one returned here, not the local p.
  SharedPicture pic = TextureLibrary::of(engine()).add("red", p);
  SharedMaterial m = material("unlit", Color::white());
  m->mainTexture = "red";
  // The quad faces -z, towards the camera at the origin, and covers the centre pixel. A white
  // unlit material leaves the texture's colour as it is.
  meshObject("Quad", quadMesh(), m, {0, 0, 1});
  frame();
  EXPECT_EQ(renderer().lastFrame().textureUploads, 1);
  EXPECT_TRUE(near(centre(), Color::red()));
  frame();
  EXPECT_EQ(renderer().lastFrame().textureUploads, 0);
  pic->pixels = {0, 0, 255, 255};
  // Changing the pixels goes together with raising the version, which is what tells the renderer
  // to upload again. The colour check below shows that the new bytes really arrived.
  ++pic->version;
  frame();
  EXPECT_EQ(renderer().lastFrame().textureUploads, 1);
  EXPECT_TRUE(near(centre(), {0, 0, 1, 1}));
}

TEST_F(Caches, ObjectsOutOfViewAddNoDrawCall) {
  camera();
  box("Seen", {0, 0, 6}, {1, 1, 1}, material("lit", Color::white()));
  frame();
  const int base = renderer().lastFrame().drawCalls;
  EXPECT_EQ(base, 1);
  // Left, right, above, behind the camera, and past its far plane at 500.
  const Vec3 outside[] = {{-60, 0, 6}, {60, 0, 6}, {0, 60, 6}, {0, 0, -6}, {0, 0, 900}};
  std::vector<GameObject*> hidden;
  for (Vec3 at : outside)
    hidden.push_back(&box("Out", at, {1, 1, 1}, material("lit", Color::red())));
  frame();
  EXPECT_EQ(renderer().lastFrame().drawCalls, base);
  // Six faces of two triangles each, all from the one box in view.
  EXPECT_EQ(renderer().lastFrame().triangles, 12);
  // Brought into view, the same object is drawn.
  hidden[0]->transform().setPosition({0.5f, 0.5f, 8});
  frame();
  EXPECT_EQ(renderer().lastFrame().drawCalls, base + 1);
  // Hidden objects and disabled renderers draw nothing.
  hidden[0]->setActive(false);
  world().find("Seen")->getComponent<MeshRenderer>()->setEnabled(false);
  frame();
  // The other four boxes are still out of view, so nothing is left to draw.
  EXPECT_EQ(renderer().lastFrame().drawCalls, 0);
}

TEST_F(Caches, AFrameOfEveryKindOfDrawingLeavesNoGlErrorAndTheGameRandomUntouched) {
  camera();
  GameObject& sun = world().createObject("Sun");
  sun.addComponent<Light>();
  sun.transform().setRotation(Quat::euler(50, 30, 0));
  auto sky = material("skybox", {0.55f, 0.78f, 1, 1});
  sky->setFloat("sunHeight", 0.7f);
  RenderSettings& rs = RenderSettings::of(engine());
  rs.setSkybox(sky);
  rs.fog = true;
  Picture pic;
  pic.width = 3;  // rows not a multiple of four bytes
  pic.height = 2;
  pic.pixels.assign(3 * 2 * 4, 200);
  TextureLibrary::of(engine()).add("tex", pic);
  auto textured = material("lit", Color::white());
  textured->mainTexture = "tex";
  auto glow = material("lit", Color::white());
  glow->setColor("_EmissionColor", Color::red());
  glow->setFloat("_EmissionIntensity", 2);
  box("Ground", {0, -1.5f, 10}, {20, 1, 20}, textured)
      .addComponent<BoxCollider>()
      .setSize({20, 1, 20});
  box("Glow", {-1, 0, 6}, {1, 1, 1}, glow);
  box("Glass", {0, 0, 5}, {1, 1, 1}, material("transparent", {1, 1, 1, 0.5f}));
  box("Flare", {1, 0, 5}, {1, 1, 1}, material("additive", {1, 0.5f, 0, 1}));
  // A renderer without a material must get through the frame without a GL error, and so must the
  // sprite below whose picture does not exist.
  box("Empty slot", {2, 0, 7}, {1, 1, 1}, nullptr);
  GameObject& sprite = world().createObject("Sprite");
  sprite.transform().setPosition({0, 1, 4});
  sprite.addComponent<SpriteRenderer>().sprite = "tex";
  world().createObject("Missing sprite").addComponent<SpriteRenderer>().sprite = "nothing";
  // The ground's top is at -1.5 + 0.5 = -1 and the rider's underside at -0.5 - 0.5 = -1, so the
  // rider starts right on the ground that its blob shadow needs.
  GameObject& rider = world().createObject("Rider");
  rider.transform().setPosition({0, -0.5f, 6});
  rider.addComponent<BoxCollider>().setSize({0.5f, 1, 1});
  rider.addComponent<Rigidbody>();
  rider.addComponent<BlobShadow>();
  GameObject& sparks = world().createObject("Sparks");
  sparks.transform().setPosition({0, 0, 4});
  sparks.addComponent<ParticleEffect>().emissionRate = 200;
  GameObject& dust = world().createObject("Dust");
  dust.transform().setPosition({1, 0, 4});
  auto& d = dust.addComponent<ParticleEffect>();
  d.additive = false;
  d.emissionRate = 100;

  // Several frames give the emitters time to put out particles before the last frame is counted.
  for (int i = 0; i < 10; ++i) frame();
  renderer().finish();
  EXPECT_EQ(renderer().takeErrors(), "");
  const auto stats = renderer().lastFrame();
  // Shows that the scene was really drawn, since an empty frame would raise no GL error either.
  EXPECT_GT(stats.drawCalls, 8);
  // The engine's generator must still give the first value of seed 1, so neither the particles nor
  // the drawing may take numbers from it.
  Random fresh(1);
  EXPECT_EQ(engine().random().value(), fresh.value());
}

}  // namespace
}  // namespace render_test
