// The police bike and the decorations among a level's track props: built beside the road with
// their animators, and never with a collider that could touch a race.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "bike/Blimp.h"
#include "bike/Dissolver.h"
#include "bike/EdgePlaneControl.h"
#include "bike/GatelingGun.h"
#include "bike/LightDotMover.h"
#include "bike/PoliceLights.h"
#include "bike/ProgressbarExample.h"
#include "bike/Rotation.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "shared/WaypointContainer.h"

namespace fs = std::filesystem;
using platform::GameObject;

namespace {

class DecorationProps : public ::testing::Test {
 protected:
  void SetUp() override {
    content::registerAll();
    root = fs::temp_directory_path() / ("kestrova-deco-" + std::to_string(::getpid()));
    fs::create_directories(root / "tracks");
    fs::copy_file(KESTROVA_SOURCE_DIR "/content/tracks/level01.json", root / "tracks/level01.json",
                  fs::copy_options::overwrite_existing);
    std::ofstream(root / "scene.json")
        << R"({"objects": [{"name": "Race", "generate": {"type": "race_layout",
          "levels": [{"track": "tracks/level01.json", "riders": 2, "props": [
            {"kind": "police", "at": [60], "across": -1},
            {"kind": "blimp", "at": [100]}, {"kind": "plane", "at": [200]},
            {"kind": "spinner", "at": [300]}, {"kind": "gate", "at": [400]},
            {"kind": "board", "at": [500]}, {"kind": "gun", "at": [600]}]}]}}]})";
    content::SceneLoader loader(root);
    loader.load(engine.world(), "scene.json");
    props = engine.world().findPath("/Race/Levels/Level1/Props");
    ASSERT_NE(props, nullptr);
    props->transform().parent()->gameObject().setActive(true);
  }
  void TearDown() override { fs::remove_all(root); }
  GameObject& prop(const char* name) {
    platform::Transform* t = props->transform().find(name);
    EXPECT_NE(t, nullptr) << name;
    return t->gameObject();
  }
  template <class C>
  bool has(GameObject& o) {
    return !o.getComponentsInChildren<C>().empty();
  }

  fs::path root;
  platform::Engine engine;
  GameObject* props = nullptr;
};

TEST_F(DecorationProps, EachKindBuildsItsAnimatedProp) {
  GameObject& police = prop("Police0");
  EXPECT_TRUE(has<PoliceLights>(police));
  EXPECT_EQ(police.getComponentsInChildren<platform::Light>().size(), 2u);
  EXPECT_TRUE(has<Blimp>(prop("Blimp1")));
  EXPECT_TRUE(has<EdgePlaneControl>(prop("Plane2")));
  EXPECT_TRUE(has<Rotation>(prop("Spinner3")));
  EXPECT_TRUE(has<Dissolver>(prop("Gate4")));
  EXPECT_TRUE(has<ProgressbarExample>(prop("Board5")));
  EXPECT_TRUE(has<LightDotMover>(prop("Board5")));
  EXPECT_TRUE(has<GatelingGun>(prop("Gun6")));
  // Its lamps glow through their lenses; neither may be taken for the sun.
  for (const platform::Light* l : police.getComponentsInChildren<platform::Light>())
    EXPECT_FALSE(l->directional);
}

// The fill, the dissolve, the light dots and the lattice run across their surfaces' uvs: each
// has one uv pair a vertex within 0..1, u growing to the right on the face the riders see.
TEST_F(DecorationProps, TheAnimatedSurfacesCarryUvsAcrossThem) {
  const struct {
    const char* prop;
    const char* part;
  } cases[] = {{"Board5", "Board/Panel"},
               {"Board5", "Board/Dots"},
               {"Board5", "Board/Lattice"},
               {"Gate4", "Banner"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    platform::Transform* t = prop(c.prop).transform().find(c.part);
    ASSERT_NE(t, nullptr);
    const auto* filter = t->gameObject().getComponent<platform::MeshFilter>();
    ASSERT_TRUE(filter && filter->mesh);
    const platform::Mesh& m = *filter->mesh;
    ASSERT_EQ(m.uvs.size(), m.vertices.size() * 2);
    float leftU = 2, rightU = -1;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      EXPECT_GE(m.uvs[i * 2], 0.0f);
      EXPECT_LE(m.uvs[i * 2], 1.0f);
      EXPECT_GE(m.uvs[i * 2 + 1], 0.0f);
      EXPECT_LE(m.uvs[i * 2 + 1], 1.0f);
      if (m.normals[i].z < -0.5f) {  // facing riders coming along +z
        if (m.vertices[i].x < 0) leftU = std::min(leftU, m.uvs[i * 2]);
        if (m.vertices[i].x > 0) rightU = std::max(rightU, m.uvs[i * 2]);
      }
    }
    EXPECT_FLOAT_EQ(leftU, 0);
    EXPECT_FLOAT_EQ(rightU, 1);
  }
}

TEST_F(DecorationProps, NothingCollidesAndThePoliceBikeStandsOffTheRoad) {
  EXPECT_TRUE(props->getComponentsInChildren<platform::Collider>().empty());
  // Parked beside a 12 m road: more than half its width from the centre line (the waypoints).
  const auto* line = engine.world().findObjectOfType<WaypointContainer>();
  ASSERT_NE(line, nullptr);
  const platform::Vec3 p = prop("Police0").transform().position();
  float nearest = 1e9f;
  const auto& w = line->waypoints;
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    const platform::Vec3 a{w[i].x, 0, w[i].z}, b{w[i + 1].x, 0, w[i + 1].z}, q{p.x, 0, p.z};
    const platform::Vec3 ab = b - a;
    const float t = std::clamp(platform::dot(q - a, ab) / platform::dot(ab, ab), 0.0f, 1.0f);
    nearest = std::min(nearest, platform::distance(q, a + ab * t));
  }
  EXPECT_GT(nearest, 6.5f);
  EXPECT_LT(nearest, 12.0f);
}

}  // namespace
