// The skid-mark ring and its mesh, and the wheel emitter that lays marks.
#include <gtest/gtest.h>

#include <random>

#include "bike/Skidmarks.h"
#include "bike/WheelSkidmarks.h"
#include "bike_fixture.h"
#include "game_types.h"
#include "platform/core/engine.h"
#include "platform/render/mesh_filter.h"

namespace {

class SkidRing : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    platform::GameObject& o = engine.world().createObject("Skidmarks");
    o.transform().setPosition({5, 1, 2});
    marks = &o.addComponent<Skidmarks>();
    filter = o.getComponent<platform::MeshFilter>();
    engine.frame();
  }
  // Marks 0 .. n−1 in one trail along +z.
  void trail(int n) {
    int last = -1;
    for (int i = 0; i < n; ++i)
      last = marks->AddSkidMark({0, 0, 0.5f * static_cast<float>(i)}, {0, 1, 0}, 0.4f, last);
  }
  platform::Engine engine;
  Skidmarks* marks = nullptr;
  platform::MeshFilter* filter = nullptr;
};

TEST_F(SkidRing, StartsEmptyAtTheWorldOrigin) {
  EXPECT_EQ(marks->skidmarks.size(), 1024u);
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(filter->mesh, nullptr);
  EXPECT_TRUE(filter->mesh->empty());
  EXPECT_EQ(marks->transform().position(), platform::Vec3{});
}

struct TrailCase {
  int marks;
  int segments;
};

class SkidTrail : public SkidRing, public ::testing::WithParamInterface<TrailCase> {};

TEST_P(SkidTrail, DrawsTheSegmentsWhoseEarlierMarkIsStillInTheRing) {
  trail(GetParam().marks);
  engine.frame();
  EXPECT_EQ(marks->segmentCount(), GetParam().segments);
  const platform::Mesh& m = *filter->mesh;
  const size_t n = static_cast<size_t>(GetParam().segments);
  EXPECT_EQ(m.vertices.size(), 4 * n);
  EXPECT_EQ(m.colors.size(), 4 * n);
  EXPECT_EQ(m.normals.size(), 4 * n);
  EXPECT_EQ(m.uvs.size(), 8 * n);
  EXPECT_EQ(m.indices.size(), 6 * n);
}

// A segment is drawn while the mark it continues lies above numMarks − maxMarks: with a full
// ring of 1024 the one continuing mark 0 goes already; at 1025 the newest takes mark 0's slot,
// and the segments continuing marks 0 and 1 are gone.
INSTANTIATE_TEST_SUITE_P(Trails, SkidTrail,
                         ::testing::Values(TrailCase{1, 0}, TrailCase{2, 1}, TrailCase{1023, 1022},
                                           TrailCase{1024, 1022}, TrailCase{1025, 1022}));

TEST_F(SkidRing, AStripIsAMarkWideAndFadesByVertexAlpha) {
  const int a = marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.2f, -1);
  const int b = marks->AddSkidMark({0, 0, 1}, {0, 1, 0}, 3.0f, a);  // held at 1
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  engine.frame();
  const platform::Mesh& m = *filter->mesh;
  ASSERT_EQ(m.vertices.size(), 4u);
  // The first strip starts as a zero-length quad at the second point, lifted off the ground.
  EXPECT_EQ(m.vertices[0], m.vertices[2]);
  EXPECT_NEAR(platform::distance(m.vertices[2], m.vertices[3]), 0.275f, 1e-6);
  EXPECT_NEAR(m.vertices[2].y, 0.02f, 1e-6);
  EXPECT_EQ(m.colors[0], (platform::Color{0, 0, 0, 0.2f}));
  EXPECT_EQ(m.colors[3], (platform::Color{0, 0, 0, 1}));
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
}

TEST_F(SkidRing, RebuildsOnlyInFramesWithANewMark) {
  trail(3);
  engine.frame();
  const platform::SharedMesh built = filter->mesh;
  engine.frame();
  EXPECT_EQ(filter->mesh, built);  // nothing added: the same geometry
  marks->AddSkidMark({0, 0, 9}, {0, 1, 0}, 0.5f, 2);
  engine.frame();
  EXPECT_NE(filter->mesh, built);
  EXPECT_EQ(marks->segmentCount(), 3);
}

TEST_F(SkidRing, ANegativeIntensityLaysNoMark) {
  EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, -0.1f, -1), -1);
  EXPECT_EQ(marks->numMarks, 0);
  EXPECT_FALSE(marks->updated);
}

void expectSameMesh(const platform::Mesh& drawn, const platform::Mesh& whole) {
  EXPECT_EQ(drawn.vertices, whole.vertices);
  EXPECT_EQ(drawn.normals, whole.normals);
  EXPECT_EQ(drawn.colors, whole.colors);
  EXPECT_EQ(drawn.uvs, whole.uvs);
  EXPECT_EQ(drawn.indices, whole.indices);
}

// The mesh kept up to date frame by frame is the one made from scratch, through several wheels'
// trails that start, break and branch, many turns of a small ring, a ring resized and a count
// written from outside.
TEST_F(SkidRing, TheMeshKeptUpToDateIsTheOneMadeFromScratch) {
  std::mt19937 random(7);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  std::vector<int> lastOf(4, -1);  // per wheel
  float z = 0;
  auto frames = [&](int count, const char* stage) {
    SCOPED_TRACE(stage);
    for (int f = 0; f < count; ++f) {
      for (size_t w = 0; w < lastOf.size(); ++w) {
        if (chance(30)) continue;       // this wheel grips this frame
        if (chance(5)) lastOf[w] = -1;  // the trail breaks
        z += 0.3f;
        const platform::Vec3 at{static_cast<float>(w), 0, z + 0.1f * static_cast<float>(w)};
        const int from = chance(3) && lastOf[0] >= 0 ? lastOf[0] : lastOf[w];  // a branch
        lastOf[w] =
            marks->AddSkidMark(at, {0, 1, 0}, 0.1f * static_cast<float>(random() % 11), from);
      }
      engine.frame();
      ASSERT_EQ(marks->segmentCount(), static_cast<int>(marks->wholeMesh().indices.size() / 6));
      expectSameMesh(*filter->mesh, marks->wholeMesh());
      if (HasFailure()) return;
    }
  };
  frames(20, "a fresh ring of 1024");
  marks->maxMarks = 16;
  frames(60, "resized to 16 and turned many times");
  marks->numMarks = 5;
  frames(3, "the count written back");
  marks->maxMarks = 40;
  frames(40, "resized to 40");
}

// A mesh given out is never changed afterwards, whoever still holds it.
TEST_F(SkidRing, AMeshHeldElsewhereKeepsItsGeometry) {
  trail(5);
  engine.frame();
  const platform::SharedMesh held = filter->mesh;
  const platform::Mesh before = *held;
  marks->AddSkidMark({0, 0, 9}, {0, 1, 0}, 0.5f, 4);
  engine.frame();
  marks->AddSkidMark({0, 0, 10}, {0, 1, 0}, 0.5f, 5);
  engine.frame();
  expectSameMesh(*held, before);
  expectSameMesh(*filter->mesh, marks->wholeMesh());
  EXPECT_EQ(marks->segmentCount(), 6);
}

TEST_F(SkidRing, ANegativeEarlierMarkStartsATrail) {
  const int a = marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.5f, -7);
  marks->AddSkidMark({0, 0, 1}, {0, 1, 0}, 0.5f, a);
  engine.frame();
  EXPECT_EQ(marks->skidmarks[0].lastIndex, -1);
  EXPECT_EQ(marks->segmentCount(), 1);
}

// A count below zero can only come from content; the ring then starts empty instead of writing
// before its first slot.
TEST_F(SkidRing, ANegativeCountStartsTheRingEmpty) {
  marks->numMarks = -5;
  EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.5f, -1), 0);
  trail(3);
  engine.frame();
  EXPECT_EQ(marks->numMarks, 4);
  EXPECT_EQ(marks->segmentCount(), 2);
}

class SkidEmitter : public BikeOnGround {};

TEST_F(SkidEmitter, WithoutAMarkObjectSaysSoOnceAndLaysNothing) {
  ride(0.5f);
  auto* skid = rear().gameObject().getComponent<WheelSkidmarks>();
  EXPECT_EQ(skid->skidmarks.get(), nullptr);
  EXPECT_EQ(skid->lastSkidmark, -1);
}

TEST_F(SkidEmitter, ASlidingWheelLaysATrailThatBreaksWhenItGrips) {
  platform::GameObject& o = engine.world().createObject("Skidmarks");
  Skidmarks& marks = o.addComponent<Skidmarks>();
  auto* skid = rear().gameObject().getComponent<WheelSkidmarks>();
  skid->onStarted();  // finds the new mark object
  ride(0.5f);         // settle on the suspension
  // Sliding sideways at 10 m/s.
  body->setVelocity(bike->transform().right() * 10.0f);
  engine.runFrames(3);
  EXPECT_GT(marks.numMarks, 1);
  EXPECT_GE(skid->lastSkidmark, 0);
  const int laid = marks.numMarks;
  body->setVelocity({0, 0, 0});
  body->setAngularVelocity({0, 0, 0});
  ride(1);
  EXPECT_EQ(skid->lastSkidmark, -1);
  EXPECT_LT(marks.numMarks, laid + 50);
}

}  // namespace
