/*
 * Checks how renderers share materials, how materials hold named properties, and how renderer
 * bounds, the sky and copied mesh objects behave. Renderers hold pointers to the library's
 * materials, so a write to a shared one shows on every renderer using it until a renderer asks for
 * its own copy. Content refers to materials by name, and the library turns those names into
 * pointers. Scene changes reset the render settings but leave the library's materials in place.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

using namespace platform;

namespace {

// Three renderers share the same two materials, Paint in slot 0 and Chrome in slot 1, so a change
// that leaks from one renderer shows up on the others.
class Materials : public ::testing::Test {
 protected:
  void SetUp() override {
    paint = MaterialLibrary::of(engine).getOrCreate("Paint");
    paint->color = Color::red();
    paint->setFloat("gloss", 0.5f);
    chrome = MaterialLibrary::of(engine).getOrCreate("Chrome");
    // A reference to the array's pointer, so that the assignment below fills the member array and
    // not a local.
    for (auto*& r : renderers) {
      r = &engine.world().createObject("bike").addComponent<MeshRenderer>();
      r->setSharedMaterials({paint, chrome});
    }
  }
  Engine engine;
  SharedMaterial paint, chrome;
  MeshRenderer* renderers[3] = {};
};

TEST_F(Materials, OwnCopyChangesOnlyItsRenderer) {
  auto& [a, b, c] = renderers;
  // Asking for material() is what makes the copy, and it replaces slot 0: from here on
  // sharedMaterial() on this renderer returns the copy too.
  SharedMaterial mine = a->material();
  ASSERT_NE(mine, paint);
  EXPECT_EQ(a->material(), mine);  // one copy, made on the first call
  EXPECT_EQ(a->sharedMaterial(), mine);
  EXPECT_FLOAT_EQ(mine->getFloat("gloss"), 0.5f);  // the copy starts as the original
  EXPECT_EQ(mine->name, "Paint");

  mine->color = Color::green();
  mine->setFloat("gloss", 0.9f);
  EXPECT_EQ(paint->color, Color::red());
  EXPECT_FLOAT_EQ(paint->getFloat("gloss"), 0.5f);
  EXPECT_EQ(b->sharedMaterial()->color, Color::red());

  // Writing the shared one reaches every renderer still sharing it, not the copy.
  b->sharedMaterial()->color = Color::yellow();
  EXPECT_EQ(c->sharedMaterial()->color, Color::yellow());
  EXPECT_EQ(MaterialLibrary::of(engine).find("Paint")->color, Color::yellow());
  EXPECT_EQ(a->material()->color, Color::green());
  // The other slot was never copied.
  EXPECT_EQ(a->sharedMaterials()[1], chrome);
  EXPECT_FALSE(a->usesOwnCopy(1));

  // Assigning a shared material ends the use of the copy. The colour read next is yellow, written
  // through b above, since the renderer is back on the common Paint.
  a->setSharedMaterial(paint);
  EXPECT_FALSE(a->usesOwnCopy(0));
  EXPECT_EQ(a->sharedMaterial()->color, Color::yellow());
}

TEST_F(Materials, MaterialsCopiesEverySlot) {
  auto ms = renderers[0]->materials();
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_NE(ms[0], paint);
  EXPECT_NE(ms[1], chrome);
  // A second call must return the same pointers; copying again would lose changes made to the
  // first copies.
  EXPECT_EQ(renderers[0]->materials(), ms);
  EXPECT_EQ(renderers[1]->sharedMaterials()[1], chrome);
}

TEST_F(Materials, ContentNamesMaterialsThroughTheLibrary) {
  const FieldInfo& names = *MeshRenderer::staticType().field("materialNames");
  auto& r = engine.world().createObject("loaded").addComponent<MeshRenderer>();
  LogCapture log;
  // An unknown name leaves an empty slot instead of being skipped, so Paint stays at index 2 and
  // the later slots keep their places.
  EXPECT_EQ(names.set(r, Value(ValueList{Value("Chrome"), Value("Nope"), Value("Paint")})), "");
  ASSERT_EQ(r.sharedMaterials().size(), 3u);
  EXPECT_EQ(r.sharedMaterials()[0], chrome);
  EXPECT_EQ(r.sharedMaterials()[1], nullptr);
  EXPECT_EQ(r.sharedMaterials()[2], paint);
  EXPECT_TRUE(log.contains("Nope"));

  r.material()->color = Color::black();  // a copy keeps its source's name, so dumps read back
  Value dumped = names.get(r);
  ASSERT_TRUE(dumped.is<ValueList>());
  ASSERT_EQ(dumped.as<ValueList>().size(), 3u);
  EXPECT_EQ(dumped.as<ValueList>()[0].as<std::string>(), "Chrome");
  // The empty slot is dumped as an empty name, which keeps the list at three entries and the slots
  // in order.
  EXPECT_EQ(dumped.as<ValueList>()[1].as<std::string>(), "");
}

TEST(MaterialProperties, EachNameHoldsOneKind) {
  Material m("m");
  m.setFloat("x", 1);
  m.setColor("x", Color::green());
  m.setVector("tiling", {2, 2, 0});
  // Setting the colour took the name x away from the float, so the caller's fallback of 7 comes
  // back instead of the old 1.
  EXPECT_FLOAT_EQ(m.getFloat("x", 7), 7);  // no longer a float
  EXPECT_EQ(m.getColor("x"), Color::green());
  EXPECT_EQ(m.getVector("tiling"), (Vec3{2, 2, 0}));
  EXPECT_TRUE(m.hasProperty("tiling"));
  EXPECT_FALSE(m.hasProperty("color"));  // the main colour is not a named property
  // Names come back in alphabetical order, although x was set before tiling, and x is listed once.
  EXPECT_EQ(m.propertyNames(), (std::vector<std::string>{"tiling", "x"}));
}

// Set again and again as one kind, then as others: each read sees the last write's kind only.
TEST(MaterialProperties, SettingTheSameKindAgainKeepsOneKind) {
  Material m("m");
  m.setFloat("x", 1);
  m.setFloat("x", 2);
  EXPECT_FLOAT_EQ(m.getFloat("x"), 2);
  m.setColor("x", Color::red());
  m.setColor("x", Color::green());
  EXPECT_EQ(m.getColor("x"), Color::green());
  EXPECT_FLOAT_EQ(m.getFloat("x", 7), 7);
  m.setVector("x", {1, 2, 3});
  m.setVector("x", {4, 5, 6});
  m.setFloat("x", 9);
  EXPECT_FLOAT_EQ(m.getFloat("x"), 9);
  // The fallbacks differ from the last stored vector (4, 5, 6) and colour (green), so a value left
  // over from an earlier kind would be noticed.
  EXPECT_EQ(m.getVector("x", {0, 0, 1}), (Vec3{0, 0, 1}));
  EXPECT_EQ(m.getColor("x", Color::black()), Color::black());
  EXPECT_EQ(m.propertyNames(), (std::vector<std::string>{"x"}));
}

TEST(RendererBounds, BoxTheMeshAsTheTransformPlacesIt) {
  Engine engine;
  auto cube = std::make_shared<Mesh>();
  // Spans -1 to 1 on each axis; the third vertex lies inside and must not widen the box.
  cube->vertices = {{-1, -1, -1}, {1, 1, 1}, {0, 0.5f, 0}};
  auto& o = engine.world().createObject("box");
  o.transform().setPosition({10, 0, 0});
  o.transform().setLocalScale({2, 1, 1});
  o.transform().setEulerAngles({0, 90, 0});  // the long x side turns to lie along z
  auto& r = o.addComponent<MeshRenderer>();
  // Without a mesh the bounds shrink to a point at the object's position.
  EXPECT_EQ(r.bounds().center, (Vec3{10, 0, 0}));
  EXPECT_EQ(r.bounds().extents, Vec3{});
  o.addComponent<MeshFilter>().mesh = cube;
  // Scale applies before the turn: the half size of 1 on x doubles to 2 and then points along z,
  // while the unscaled z half of 1 ends up on x. So 1.9 along z is inside, and 1.5 along x is
  // outside.
  Bounds b = r.bounds();
  EXPECT_NEAR(b.center.x, 10, 1e-4f);
  EXPECT_NEAR(b.extents.x, 1, 1e-4f);
  EXPECT_NEAR(b.extents.y, 1, 1e-4f);
  EXPECT_NEAR(b.extents.z, 2, 1e-4f);
  EXPECT_TRUE(b.contains({10, 0, 1.9f}));
  EXPECT_FALSE(b.contains({11.5f, 0, 0}));
}

TEST(Sky, GoesBackToNoneWhenTheSceneUnloads) {
  Engine engine;
  MaterialLibrary::of(engine).getOrCreate("Dusk");
  // Track has a function that sets the sky and fog; Menu has none, so whatever it shows comes from
  // the reset alone.
  engine.scenes().setBuildList({{"Track",
                                 [&](World&) {
                                   auto& rs = RenderSettings::of(engine);
                                   rs.setSkybox("Dusk");
                                   rs.fog = true;
                                 }},
                                {"Menu", nullptr}});
  engine.scenes().loadScene("Track");
  // loadScene is followed by a frame each time, and the settings are read after it.
  engine.frame();
  auto& rs = RenderSettings::of(engine);
  ASSERT_NE(rs.skybox(), nullptr);
  EXPECT_EQ(rs.skybox(), MaterialLibrary::of(engine).find("Dusk"));
  EXPECT_TRUE(rs.fog);

  // The reference rs stays in use across the scene change: the settings object lives on and its
  // values are reset.
  engine.scenes().loadScene("Menu");
  engine.frame();
  EXPECT_EQ(rs.skybox(), nullptr);
  EXPECT_FALSE(rs.fog);
  EXPECT_NE(MaterialLibrary::of(engine).find("Dusk"), nullptr);  // materials outlive scenes

  // Loading the scene again must run its function again and bring the sky back.
  engine.scenes().loadScene("Track");
  engine.frame();
  EXPECT_NE(rs.skybox(), nullptr);

  LogCapture log;
  // An unknown name clears the sky that was set, rather than keeping the old one, and logs the
  // name.
  rs.setSkybox("Missing");
  EXPECT_EQ(rs.skybox(), nullptr);
  EXPECT_TRUE(log.contains("Missing"));
}

}  // namespace

TEST(MeshCopy, ACopyOfAMeshObjectDrawsTheSameMesh) {
  Engine engine;
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->indices = {0, 1, 2};
  auto& o = engine.world().createObject("prop");
  auto& child = engine.world().createObject("part", &o);
  child.addComponent<MeshFilter>().mesh = mesh;
  child.addComponent<MeshRenderer>();
  GameObject& copy = engine.world().instantiate(o);
  auto* filter = copy.transform().child(0).gameObject().getComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  // The same pointer is expected: the copy shares the mesh and does not duplicate its vertices.
  EXPECT_EQ(filter->mesh, mesh) << "the mesh is made in code, not a field, and still copied";
}
