// The bikes' look: valid low-poly meshes within the triangle budget, solids whose faces turn
// outward, every part of the prefab dressed, distinct paint per level, and nothing solid added.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "content/content_error.h"
#include "content/model/bike_model.h"
#include "content/model/model_kit.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "mesh_checks.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace fs = std::filesystem;
using platform::GameObject;
using platform::Vec3;
using testing_support::expectValidMesh;

namespace {

// Counts what one bike draws, not what it stores: the single wheel mesh serves both wheels and so
// counts twice.
size_t triangles(const content::BikeMeshes& m) {
  size_t n = m.paint.triangleCount() + m.body.triangleCount() + m.handlebar.triangleCount() +
             2 * m.wheel.triangleCount() + m.brakeLight.triangleCount();
  for (const auto& bone : m.rider) n += bone.triangleCount();
  return n;
}

TEST(BikeModel, EveryPartIsAValidMeshAndTheBikeStaysInItsBudget) {
  for (content::BikeStyle style : {content::BikeStyle::sport, content::BikeStyle::naked}) {
    content::BikeLook look;
    look.style = style;
    const content::BikeMeshes m = content::bikeMeshes(look);
    expectValidMesh(m.paint, "paint");
    expectValidMesh(m.body, "body");
    expectValidMesh(m.handlebar, "handlebar");
    expectValidMesh(m.wheel, "wheel");
    expectValidMesh(m.brakeLight, "brake light");
    for (size_t i = 0; i < m.rider.size(); ++i)
      expectValidMesh(m.rider[i], content::kRiderBones[i]);
    EXPECT_GE(triangles(m), 1500u);
    EXPECT_LE(triangles(m), 3000u);
  }
}

TEST(BikeModel, TheWheelFitsThePhysicsWheelAndTheBodyClearsTheGround) {
  const content::BikeMeshes m = content::bikeMeshes({});
  float radius = 0;
  // The wheel turns about x, so the distance from the origin in the y-z plane is the radius, and
  // the farthest vertex decides.
  for (const Vec3& v : m.wheel.vertices) radius = std::max(radius, std::hypot(v.y, v.z));
  EXPECT_NEAR(radius, 0.3f, 0.01f) << "BikeSettings' wheel radius";
  // Any vertex under 1 lowers this. The limit of -0.5 leaves at least 0.15 m between the bodywork
  // and the ground at -0.65.
  float lowest = 1;
  for (const platform::Mesh* part : {&m.paint, &m.body})
    for (const Vec3& v : part->vertices) lowest = std::min(lowest, v.y);
  EXPECT_GT(lowest, -0.5f) << "the ground is 0.65 m below the bike's origin";
}

// A box seen from outside: every face's front looks away from its centre.
TEST(ModelKit, ABoxAndATubeTurnEveryFaceOutward) {
  platform::Mesh m;
  content::ModelKit kit(m);
  const Vec3 centre{1, 2, 3};
  kit.taperedBox(centre, {2, 1, 3}, 0.5f, 0.7f, 0.2f, platform::Color::white());
  kit.tube(centre + Vec3{0, 0, 5}, centre + Vec3{0, 2, 5}, 0.5f, 0, 8, platform::Color::white());
  expectValidMesh(m, "box and cone");
  // The box gives 6 faces of 2 triangles, 12 in all. The tube's second radius is 0, which makes it
  // a cone: its 8 segments give 8 side triangles and 8 more that close the base.
  EXPECT_EQ(m.triangleCount(), 12u + 8 + 8);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
               c = m.vertices[m.indices[t + 2]];
    // The box was added first and owns the first 12 * 3 = 36 indices. Later triangles belong to
    // the cone, which is measured from a point on its axis 0.7 above the base, inside the solid.
    const Vec3 own = t < 36 ? centre : centre + Vec3{0, 0.7f, 5};
    // The cross product is the face normal given by the winding. Its dot product with the way from
    // the inner point to the triangle's centre is positive only when the face looks outward; a
    // triangle of no area gives 0 and fails too.
    EXPECT_GT(platform::dot(platform::cross(b - a, c - a), (a + b + c) / 3.0f - own), 0)
        << "triangle " << t / 3;
  }
}

// Gives each test its own engine, so scenes that one test loads one after another share a world.
// SetUp registers the content types before a test loads anything.
class BikeScene : public ::testing::Test {
 protected:
  void SetUp() override { content::registerAll(); }
  std::vector<GameObject*> load(const fs::path& root, const std::string& file) {
    content::SceneLoader loader(root);
    return loader.load(engine.world(), file);
  }
  platform::Engine engine;
};

// The tank's paint as drawn (material times vertex colour), read at a corner of the tank.
platform::Color paintOf(const GameObject& body) {
  const platform::Mesh& mesh = *body.getComponent<platform::MeshFilter>()->mesh;
  const platform::Color material =
      body.getComponent<platform::MeshRenderer>()->sharedMaterial()->color;
  const Vec3 corner{0.18f, 0.30f, 0.42f};
  // Vertices are floats, so the corner is matched within 1 mm instead of exactly; the colour at
  // the same index belongs to that vertex.
  for (size_t i = 0; i < mesh.vertices.size(); ++i)
    if (platform::distance(mesh.vertices[i], corner) < 1e-3f) {
      const platform::Color v = mesh.colors[i];
      return {material.r * v.r, material.g * v.g, material.b * v.b, 1};
    }
  // Marks the test failed but lets it go on, since a function that returns a value cannot use
  // gtest's fatal FAIL.
  ADD_FAILURE() << "no tank corner";
  return {};
}

TEST_F(BikeScene, EveryBikeOfTheRaceIsDressedInItsOwnPaint) {
  load(KESTROVA_SOURCE_DIR "/content", "scenes/gameplay.json");
  std::vector<std::string> bikes = {"/Bikes/starter-1", "/Bikes/kawasaki-1", "/Bikes/suzuki-1",
                                    "/Bikes/Aprilia-2", "/Bikes/kawasaki-2", "/Bikes/suzuki-2"};
  for (int i = 1; i <= 7; ++i) bikes.push_back("/Riders/Rider" + std::to_string(i));
  // Keyed by the three colour channels. insert reports false in second when an equal triple is
  // already there, so exact float equality decides what counts as a repeat.
  std::set<std::tuple<float, float, float>> paints;
  for (const std::string& path : bikes) {
    SCOPED_TRACE(path);
    GameObject* bike = engine.world().findPath(path);
    ASSERT_NE(bike, nullptr);
    std::vector<std::string> parts = {"MainBody",
                                      "MainBody/Frame",
                                      "MainBody/Handlebar",
                                      "AxleFront/wheelFront",
                                      "AxleBack/wheelBack",
                                      "MainBody/BrakeLight",
                                      "Marker"};
    // The bone names come from the model code, so a bone added there must also exist under
    // MainBody/Rider on each bike.
    for (const char* bone : content::kRiderBones)
      parts.push_back(std::string("MainBody/Rider/") + bone);
    for (const std::string& part : parts) {
      auto* t = bike->transform().find(part);
      ASSERT_NE(t, nullptr) << part;
      auto* filter = t->gameObject().getComponent<platform::MeshFilter>();
      auto* renderer = t->gameObject().getComponent<platform::MeshRenderer>();
      // Fatal checks, because the code below dereferences the lamp's renderer and the main body's
      // mesh without testing them again.
      ASSERT_TRUE(filter && filter->mesh && !filter->mesh->empty()) << part;
      ASSERT_TRUE(renderer && renderer->sharedMaterial()) << part;
    }
    auto* lamp = bike->transform()
                     .find("MainBody/BrakeLight")
                     ->gameObject()
                     .getComponent<platform::MeshRenderer>();
    EXPECT_GT(lamp->sharedMaterial()->getFloat("_EmissionIntensity"), 0);
    auto* shadow = bike->getComponent<platform::BlobShadow>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->size, (Vec3{0.7f, 0, 2.0f}));
    const platform::Color paint = paintOf(bike->transform().find("MainBody")->gameObject());
    EXPECT_TRUE(paints.insert({paint.r, paint.g, paint.b}).second) << "a paint used twice";
  }
}

// The garage shows the race's six bikes: each part of a showroom bike is the race bike's mesh,
// at the same place on the bike.
TEST_F(BikeScene, TheGarageShowsTheRacesBikes) {
  load(KESTROVA_SOURCE_DIR "/content", "scenes/gameplay.json");
  // Adds the garage to the same world. The race bikes are found under /Bikes and the showroom ones
  // under /Showroom/Turntable, so their paths tell them apart.
  load(KESTROVA_SOURCE_DIR "/content", "scenes/mainmenu.json");
  // Where a part sits on its bike: the bike prefabs turn none of the parts' parents.
  auto placeOn = [](const GameObject& bike, const platform::Transform& part) {
    Vec3 p{};
    // Adds local positions from the part up to, but not including, the bike, so where the bike
    // itself stands drops out. For AxleFront/wheelFront that is the wheel's offset plus the
    // axle's. A turned or scaled parent would need more than a sum.
    for (const platform::Transform* t = &part; t && t != &bike.transform(); t = t->parent())
      p = p + t->localPosition();
    return p;
  };
  for (const char* name :
       {"starter-1", "kawasaki-1", "suzuki-1", "Aprilia-2", "kawasaki-2", "suzuki-2"}) {
    SCOPED_TRACE(name);
    GameObject* race = engine.world().findPath(std::string("/Bikes/") + name);
    GameObject* shown = engine.world().findPath(std::string("/Showroom/Turntable/") + name);
    ASSERT_TRUE(race && shown);
    for (const char* part : {"MainBody", "MainBody/Frame", "MainBody/Handlebar",
                             "MainBody/BrakeLight", "AxleFront/wheelFront", "AxleBack/wheelBack"}) {
      SCOPED_TRACE(part);
      platform::Transform* r = race->transform().find(part);
      platform::Transform* s = shown->transform().find(part);
      ASSERT_TRUE(r && s);
      auto* rm = r->gameObject().getComponent<platform::MeshFilter>();
      auto* sm = s->gameObject().getComponent<platform::MeshFilter>();
      ASSERT_TRUE(rm && sm && sm->mesh);
      // Compares the mesh pointers, not the vertices: a separate copy with equal content fails,
      // because both scenes are expected to share one mesh.
      EXPECT_EQ(rm->mesh, sm->mesh) << "another look than the race's";
      EXPECT_LT(platform::distance(placeOn(*race, *r), placeOn(*shown, *s)), 1e-5f);
      EXPECT_NE(s->gameObject().getComponent<platform::MeshRenderer>(), nullptr);
    }
    EXPECT_EQ(shown->transform().find("MainBody/Rider"), nullptr) << "the garage shows no rider";
  }
}

// The renderer lights the world with the first shown directional light: in the race scene only
// the environments' suns are directional, never a bike's brake lamp nor a police lamp.
TEST_F(BikeScene, OnlyTheEnvironmentsLightsAreSuns) {
  load(KESTROVA_SOURCE_DIR "/content", "scenes/gameplay.json");
  int suns = 0, lamps = 0;
  // A std::function, because the lambda calls itself, which an auto variable does not allow inside
  // its own initialiser.
  std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
    for (const platform::Light* l : g.getComponents<platform::Light>()) {
      if (l->directional) {
        ++suns;
        // rfind with start 0 can match only at the beginning, so this asks for a name that starts
        // with Environment.
        EXPECT_EQ(g.name().rfind("Environment", 0), 0u) << g.name() << " is lit as a sun";
      } else {
        ++lamps;
      }
    }
    for (platform::Transform* t : g.transform().children()) walk(t->gameObject());
  };
  for (GameObject* root : engine.world().roots()) walk(*root);
  EXPECT_GE(suns, 1);
  EXPECT_GE(lamps, 13);  // a brake lamp on each of the 13 bikes, and the police lamps
}

// The same bike with and without its look: the same colliders, tags and object names.
TEST_F(BikeScene, TheLookAddsNoColliderTagOrObjectName) {
  // A content root of its own, holding a copy of the real bike prefab and a scene with two bikes,
  // so that the scene's relative prefab path resolves inside it.
  const fs::path root = fs::temp_directory_path() / ("kestrova-bike-" + std::to_string(::getpid()));
  fs::create_directories(root / "prefabs");
  fs::copy_file(KESTROVA_SOURCE_DIR "/content/prefabs/bike.json", root / "prefabs/bike.json",
                fs::copy_options::overwrite_existing);
  std::ofstream(root / "scene.json") << R"({"objects": [
        {"name": "Plain", "prefab": "prefabs/bike.json"},
        {"name": "Dressed", "prefab": "prefabs/bike.json",
         "generate": {"type": "bike_model", "body": "#ff0000", "style": "naked"}}]})";
  load(root, "scene.json");
  // The objects are already in the world, so the files can go before the comparison, and a failed
  // expectation below leaves nothing on disk.
  fs::remove_all(root);
  std::function<void(const GameObject&, std::vector<std::string>&)> walk =
      [&](const GameObject& g, std::vector<std::string>& out) {
        // One entry per object, in the form name#tag#number of colliders. Parents come before
        // their children and the lists are compared in order, so a reordered object shows up as
        // well as an added one.
        out.push_back(g.name() + "#" + g.tag() + "#" +
                      std::to_string(g.getComponents<platform::Collider>().size()));
        for (platform::Transform* t : g.transform().children()) walk(t->gameObject(), out);
      };
  auto describe = [&](const char* path) {
    std::vector<std::string> out;
    walk(*engine.world().findPath(path), out);
    out.erase(out.begin());  // the top objects' own names differ
    return out;
  };
  EXPECT_EQ(describe("/Plain"), describe("/Dressed"));
}

TEST_F(BikeScene, ABadLookNamesItsArgument) {
  const fs::path root =
      fs::temp_directory_path() / ("kestrova-bike-bad-" + std::to_string(::getpid()));
  fs::create_directories(root / "prefabs");
  fs::copy_file(KESTROVA_SOURCE_DIR "/content/prefabs/bike.json", root / "prefabs/bike.json",
                fs::copy_options::overwrite_existing);
  struct Case {
    const char* args;
    const char* message;
  };
  // The cases are a style that is refused, a missing body colour and a colour that does not parse.
  // What else each one passes is acceptable, so only one complaint is expected.
  for (Case c : {Case{R"("style": "chopper", "body": "#ff0000")", "\"style\" is"},
                 Case{R"("style": "sport")", "\"body\" is the bike's colour"},
                 Case{R"("body": "red!")", "\"body\":"}}) {
    SCOPED_TRACE(c.args);
    std::ofstream(root / "scene.json")
        << R"({"objects": [{"name": "B", "prefab": "prefabs/bike.json",
              "generate": {"type": "bike_model", )"
        << c.args << "}}]}";
    // Keeps this text when the load raises nothing; both searches below then fail and print it.
    std::string error = "no error";
    try {
      // A fresh engine per case, so whatever a failed load leaves in its world cannot reach the
      // next case.
      platform::Engine own;
      content::SceneLoader loader(root);
      loader.load(own.world(), "scene.json");
    } catch (const content::ContentError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("scene.json:"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  fs::remove_all(root);
}

}  // namespace
