// What a track draws: the long meshes in pieces of at most 300 m that hold exactly the solid
// meshes' triangles, valid scenery and props, solid parts that keep their colliders while only
// their pieces draw, and the pictures that the world's materials name.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/model/prop_models.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "content/track/mesh_chunks.h"
#include "content/track/track_geometry.h"
#include "content/track/track_look.h"
#include "content/track_scene.h"
#include "content/world_pictures.h"
#include "mesh_checks.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture_library.h"

namespace fs = std::filesystem;
using platform::GameObject;
using platform::Mesh;
using platform::Vec3;
using testing_support::expectValidMesh;

namespace {

using Triangle = std::array<float, 9>;

// Replaces indices by the corner positions, because each piece numbers its vertices anew and
// indices could not be compared. Corner order is kept, so a triangle with turned winding counts as
// a different one.
std::vector<Triangle> triangles(const Mesh& m) {
  std::vector<Triangle> out;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Triangle tri;
    for (size_t k = 0; k < 3; ++k) {
      const Vec3 p = m.vertices[m.indices[t + k]];
      tri[3 * k] = p.x;
      tri[3 * k + 1] = p.y;
      tri[3 * k + 2] = p.z;
    }
    out.push_back(tri);
  }
  return out;
}

// The longer side of the box around the mesh seen from above. Height is left out, so a steep piece
// is not counted as longer.
float span(const Mesh& m) {
  float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (const Vec3& v : m.vertices) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    z0 = std::min(z0, v.z);
    z1 = std::max(z1, v.z);
  }
  return std::max(x1 - x0, z1 - z0);
}

// The pieces hold the whole's triangles, each once, with the same corners.
void expectSameTriangles(const Mesh& whole, const std::vector<platform::SharedMesh>& pieces,
                         const std::string& what) {
  SCOPED_TRACE(what);
  std::vector<Triangle> joined;
  for (const auto& p : pieces) {
    // The 1 mm on top allows for rounding in the subtraction of large coordinates.
    EXPECT_LE(span(*p), content::kChunkSpan + 1e-3f);
    expectValidMesh(*p, what + " piece");
    for (const Triangle& t : triangles(*p)) joined.push_back(t);
  }
  std::vector<Triangle> original = triangles(whole);
  // Pieces hold the triangles in another order than the whole mesh, so both lists are sorted
  // before comparing. Duplicates stay in the lists, so a triangle drawn twice fails as surely as a
  // lost one.
  std::sort(joined.begin(), joined.end());
  std::sort(original.begin(), original.end());
  // Coordinates must match exactly, which works only as long as cutting copies vertices unchanged.
  // The comparison sits inside EXPECT_TRUE so that a failure prints two counts rather than every
  // triangle.
  EXPECT_TRUE(joined == original) << joined.size() << " drawn, " << original.size() << " solid";
}

class LevelLook : public ::testing::TestWithParam<int> {};

TEST_P(LevelLook, PiecesAreShortAndHoldExactlyTheSolidTriangles) {
  platform::Engine engine;
  char file[32];
  // The number is padded to two digits, so parameter 3 gives tracks/level03.json.
  std::snprintf(file, sizeof file, "tracks/level%02d.json", GetParam());
  auto track = content::trackGeometry(KESTROVA_SOURCE_DIR "/content", file, true);
  const content::TrackLook look = content::buildLook(*track);
  expectSameTriangles(track->road, look.road, "road");
  expectSameTriangles(track->leftBarrier, look.leftBarrier, "left barrier");
  expectSameTriangles(track->rightBarrier, look.rightBarrier, "right barrier");
  expectSameTriangles(track->ground, look.ground, "ground");
  // A lower bound on the number of pieces: a lap of 3000 m with pieces of 300 m needs at least 5.
  // It is half the plain quotient because the limit is on the span, and a piece in a bend can hold
  // more road than its span.
  EXPECT_GE(look.road.size(), static_cast<size_t>(track->lapLength() / 2 / content::kChunkSpan));
  size_t scenery = 0;
  for (const auto& s : look.scenery) {
    expectValidMesh(*s, "scenery");
    // Summed over all scenery meshes, so the bounds below apply to the level's total and not to a
    // single mesh.
    scenery += s->triangleCount();
  }
  EXPECT_GT(scenery, 1000u);
  EXPECT_LT(scenery, 120000u);
  // The list holds pointers to shared meshes, which is why the check below dereferences twice.
  for (const auto* m : {&look.backdrop, &look.gantry, &look.gantryBanner, &look.startLamps})
    expectValidMesh(**m, "backdrop and gantry");
}

// The end of the range is excluded, so this runs levels 1 to 10.
INSTANTIATE_TEST_SUITE_P(Levels, LevelLook, ::testing::Range(1, 11));

TEST(MeshChunks, AStripIsCutWhereItGrowsTooLongAndAGridByTile) {
  Mesh strip;
  // Cross-sections 0 to 100 are 101 pairs of vertices, 10 m apart, for a strip 1000 m long and 5 m
  // wide.
  for (int i = 0; i <= 100; ++i) {
    strip.vertices.push_back({0, 0, i * 10.0f});
    strip.vertices.push_back({5, 0, i * 10.0f});
    strip.normals.insert(strip.normals.end(), 2, Vec3::up());
  }
  // Two triangles for each 10 m step, 200 in all, wound so that the faces point up like the
  // normals.
  for (uint32_t i = 0; i < 100; ++i)
    strip.indices.insert(strip.indices.end(),
                         {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
  const auto pieces = content::chunksAlong(strip, 300);
  ASSERT_EQ(pieces.size(), 4u) << "1000 m in pieces of 300 m at most";
  // A full piece of 300 m has 30 steps, hence 60 triangles, and 31 cross-sections of two vertices,
  // hence 62. Neighbouring pieces each keep their own copy of the cross-section where they meet.
  EXPECT_EQ(pieces[0].triangleCount(), 60u);
  EXPECT_EQ(pieces[0].vertices.size(), 62u) << "only the vertices a piece uses";
  // Three full pieces leave 100 m, which is 10 steps or 20 triangles.
  EXPECT_EQ(pieces[3].triangleCount(), 20u);
  const auto tiles = content::chunksByTile(strip, 0, 0, 250);
  ASSERT_EQ(tiles.size(), 4u);
  // A tile of 250 m takes 25 steps, so the 1000 m strip fills four tiles of 50 triangles. The
  // strip is narrower than a tile and needs no cut across.
  EXPECT_EQ(tiles[0].triangleCount(), 50u);
  EXPECT_TRUE(content::chunksAlong(Mesh{}, 300).empty());
}

TEST(PropModels, EachIsAValidMeshOfItsOwnSize) {
  namespace props = content::props;
  struct Case {
    const char* name;
    Mesh mesh;
    float minHeight, maxHeight;
  };
  // Each height range is narrow enough to notice a model built at the wrong scale. The speed gate
  // lies almost flat on the road, so its range starts at 0.
  const Case cases[] = {{"checkpoint", props::checkpointArch(15), 4.5f, 6},
                        {"speed gate", props::speedGateLine(12), 0, 0.1f},
                        {"boost", props::boostPad(), 0.1f, 0.3f},
                        {"coin", props::coinDisc(), 1.3f, 1.5f},
                        {"cash", props::cashStack(), 1.1f, 1.3f},
                        {"fuel", props::jerrycan(), 0.7f, 0.9f},
                        {"bike", props::bikeToken(), 1.1f, 1.4f}};
  for (const Case& c : cases) {
    expectValidMesh(c.mesh, c.name);
    // Starts below every allowed minimum, so a mesh without vertices fails the height check
    // instead of passing it.
    float top = -1;
    for (const Vec3& v : c.mesh.vertices) top = std::max(top, v.y);
    EXPECT_GE(top, c.minHeight) << c.name;
    EXPECT_LE(top, c.maxHeight) << c.name;
  }
}

// The race scene: solid parts collide and do not draw, their pieces draw and do not collide,
// and every picture that a world material names exists.
TEST(TrackScene, SolidPartsKeepTheirCollidersAndOnlyPiecesDraw) {
  platform::Engine engine;
  content::registerAll();
  content::SceneLoader loader(KESTROVA_SOURCE_DIR "/content");
  loader.load(engine.world(), "scenes/gameplay.json");
  GameObject* level = engine.world().findPath("/Race/Levels/Level3");
  ASSERT_NE(level, nullptr);
  for (const char* name : {"Road", "LeftBarrier", "RightBarrier", "Ground"}) {
    SCOPED_TRACE(name);
    GameObject& solid = level->transform().find(name)->gameObject();
    auto* collider = solid.getComponent<platform::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(solid.getComponent<platform::MeshRenderer>(), nullptr);
    ASSERT_NE(solid.getComponent<platform::MeshFilter>(), nullptr) << "the navigation reads it";
    // More than one child shows that the long mesh really was cut and not just moved into a single
    // piece.
    ASSERT_GT(solid.transform().childCount(), 1u);
    for (platform::Transform* part : solid.transform().children()) {
      EXPECT_TRUE(part->gameObject().getComponents<platform::Collider>().empty());
      // The surface tag stays on the solid part, which has the collider. The road is tagged
      // "street", but its pieces are not.
      EXPECT_EQ(part->gameObject().tag(), "Untagged");
      EXPECT_NE(part->gameObject().getComponent<platform::MeshRenderer>(), nullptr);
    }
  }
  EXPECT_EQ(level->transform().find("Road")->gameObject().tag(), "street");
  // A coast track: the ground names its surface for the wheels.
  EXPECT_EQ(level->transform().find("Ground")->gameObject().tag(), "sand");
  // Everything drawn under the level draws only: the colliders sit on solid parts and triggers.
  std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
    if (g.getComponent<platform::MeshRenderer>()) {
      EXPECT_TRUE(g.getComponents<platform::Collider>().empty()) << g.path();
    }
    // Goes down through all descendants, so pieces nested at any depth are checked. The function
    // calls itself here, which is why it is held in a std::function.
    for (platform::Transform* t : g.transform().children()) walk(t->gameObject());
  };
  walk(*level);

  auto& pictures = platform::TextureLibrary::of(engine);
  for (const std::string& name : platform::MaterialLibrary::of(engine).names()) {
    const auto m = platform::MaterialLibrary::of(engine).find(name);
    // An empty name means that the material uses no picture, so there is nothing to look up.
    if (!m->mainTexture.empty()) {
      EXPECT_NE(pictures.find(m->mainTexture), nullptr) << name << " names " << m->mainTexture;
    }
  }
}

TEST(WorldPictures, BadgesAreRoundWithTheirPlaceAndAddingTwiceKeepsThem) {
  platform::Engine engine;
  content::addWorldPictures(engine);
  auto& library = platform::TextureLibrary::of(engine);
  // Kept until the end, where it shows whether the second call replaced the picture.
  const auto first = library.find("position-1");
  for (int place = 1; place <= 8; ++place) {
    const auto p = library.find("position-" + std::to_string(place));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pixels.size(), static_cast<size_t>(p->width * p->height * 4));
    // Pixels have four bytes with the opacity last, so byte 3 is the opacity of the first pixel,
    // which lies in a corner.
    EXPECT_EQ(p->pixels[3], 0) << "a corner is outside the disc";
    // Row times width plus column, times four bytes: in a 64 by 64 picture the centre pixel starts
    // at (32 × 64 + 32) × 4 = 8320, and its opacity is byte 8323.
    const size_t centre = (static_cast<size_t>(p->height / 2) * p->width + p->width / 2) * 4;
    EXPECT_EQ(p->pixels[centre + 3], 255);
  }
  // The badges share their round shape, so differing pixels show that the place itself is drawn.
  EXPECT_NE(library.find("position-1")->pixels, library.find("position-2")->pixels);
  content::addWorldPictures(engine);
  // Compares the pointers, not the pixels: the library must still hold the very same object, and
  // an equal copy would fail.
  EXPECT_EQ(library.find("position-1"), first);
}

}  // namespace
