/*
 * Checks that a surface component builds the navigation mesh when its level is activated, from the
 * child meshes whose tag it lists. The fixture prepares an inactive level with a road and a field;
 * a test adjusts the surface, activates the level and reads the result from the fixture's nav
 * object and the log.
 */
#include "platform/nav/nav_mesh_surface.h"

#include "nav_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_filter.h"

namespace nav_test {
namespace {

// A level switched off at load: a tagged road, and an untagged field beside it.
class Surface : public NavTest {
 protected:
  GameObject& level = engine.world().createObject("Level");
  NavMeshSurface* surface = nullptr;

  void SetUp() override {
    // Switched off before the surface is added, so nothing is built until a test has set its tags
    // and activates the level.
    level.setActive(false);
    meshChild("Road", "street", rect(-10, -5, 10, 5));
    meshChild("Field", "Untagged", rect(-10, 20, 10, 40));
    surface = &level.addComponent<NavMeshSurface>();
    surface->walkableTags = {"street"};
    surface->agentRadius = 1;
  }
  void meshChild(const char* name, const char* tag, Mesh m) {
    GameObject& o = engine.world().createObject(name, &level);
    o.setTag(tag);
    o.addComponent<MeshFilter>().mesh = std::make_shared<Mesh>(std::move(m));
  }
};

TEST_F(Surface, ShowingTheLevelBuildsItsWalkableMeshesOnly) {
  EXPECT_FALSE(nav.ready());
  LogCapture log;
  level.setActive(true);
  ASSERT_TRUE(nav.ready());
  EXPECT_TRUE(nav.onMesh({0, 0, 0}, 0.1f));
  EXPECT_FALSE(nav.onMesh({0, 0, 30}, 0.1f));
  // Eroded by the surface's own agent radius.
  EXPECT_FALSE(nav.onMesh({0, 0, 4.5f}, 0.1f));
  EXPECT_EQ(log.count("navigation surface of /Level"), 1);

  // Shown again: the cache answers.
  level.setActive(false);
  level.setActive(true);
  EXPECT_TRUE(nav.lastBuildCached());
}

TEST_F(Surface, NothingWalkableIsAnErrorAndNoSurface) {
  surface->walkableTags = {"no-such-tag"};
  LogCapture log;
  level.setActive(true);
  EXPECT_FALSE(nav.ready());
  EXPECT_EQ(log.count("no walkable mesh"), 1);
}

}  // namespace
}  // namespace nav_test
