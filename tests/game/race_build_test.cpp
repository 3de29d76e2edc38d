// A race builds the level it races and the bike it rides; the other levels and bikes stay
// data, in placeholders that keep every level-indexed group and list in shape.

#include <gtest/gtest.h>

#include <functional>

#include "race_fixture.h"

#include "bike/BikeControl.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"

using namespace platform;

namespace {

class RaceBuild : public RaceScene {
 protected:
  GameObject* at(const std::string& path) { return engine.world().findPath(path); }
  // Every object of the scene, shown or not.
  std::vector<GameObject*> allObjects() {
    std::vector<GameObject*> out;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      out.push_back(&o);
      for (Transform* t : o.transform().children()) walk(t->gameObject());
    };
    for (GameObject* root : engine.world().roots()) walk(*root);
    return out;
  }
  template <class T>
  int countAll() {
    int n = 0;
    for (GameObject* o : allObjects()) n += static_cast<int>(o->getComponents<T>().size());
    return n;
  }
};

struct BuildCase {
  int level;
  int storedBike;  // "LastSelectedObject"
  size_t riddenBike;
};

const char* const kBikes[] = {"starter-1", "kawasaki-1", "suzuki-1",
                              "Aprilia-2", "kawasaki-2", "suzuki-2"};

void PrintTo(const BuildCase& c, std::ostream* os) {
  *os << "level " << c.level << ", stored bike " << c.storedBike;
}

class EachRace : public RaceBuild, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(EachRace, BuildsOnlyItsLevelAndItsBikeAndKeepsTheGroupsInShape) {
  const BuildCase c = GetParam();
  store().setInt(keys::LastSelectedObject, c.storedBike);
  load(c.level);
  const std::string own = std::to_string(c.level);
  // Every level-indexed group still has a child per level, in level order.
  struct Group {
    const char* path;
    const char* prefix;
  };
  for (const Group g : {Group{"/Race/Levels", "Level"}, Group{"/Race/PlayerStarts", "Start"},
                        Group{"/Race/AiStarts", "Level"}, Group{"/Race/AiFinish", "Level"}}) {
    SCOPED_TRACE(g.path);
    GameObject* group = at(g.path);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->transform().childCount(), 10u);
    for (int l = 1; l <= 10; ++l) {
      GameObject& child = group->transform().child(static_cast<size_t>(l - 1)).gameObject();
      EXPECT_EQ(child.name(), g.prefix + std::to_string(l));
      if (l != c.level) {
        EXPECT_EQ(child.transform().childCount(), 0u) << "level " << l << " stays data";
        EXPECT_TRUE(child.components().empty());
        EXPECT_FALSE(child.activeSelf());
      }
    }
  }
  // The raced level is built and shown, and it is the only track: every solid in the scene
  // belongs to it or to the racers.
  GameObject* level = at("/Race/Levels/Level" + own);
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->activeInHierarchy());
  EXPECT_NE(at("/Race/Levels/Level" + own + "/Road"), nullptr);
  for (GameObject* o : allObjects()) {
    if (o->getComponents<Collider>().empty()) continue;
    const bool inLevel = o->transform().isChildOf(level->transform());
    const bool onABike = o->transform().isChildOf(at("/Bikes")->transform()) ||
                         o->transform().isChildOf(at("/Riders")->transform());
    const bool elsewhere = !o->transform().isChildOf(at("/Race")->transform());
    EXPECT_TRUE(inLevel || onABike || elsewhere) << o->path();
  }
  // The grid of the raced level has its riders' start poses, and that many riders race.
  const size_t riders = at("/Race/AiStarts/Level" + own)->transform().childCount();
  EXPECT_GE(riders, 1u);
  size_t shownRiders = 0;
  for (auto& r : gm->Aibikes) shownRiders += r && r->activeInHierarchy() ? 1 : 0;
  EXPECT_EQ(shownRiders, riders);

  // One player bike is built and ridden; the other entries of the list are there, empty.
  ASSERT_EQ(gm->Bikes.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(kBikes[i]);
    GameObject* bike = gm->Bikes[i].get();
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->name(), kBikes[i]);
    EXPECT_EQ(bike->getComponent<BikeControl>() != nullptr, i == c.riddenBike);
    if (i != c.riddenBike) {
      EXPECT_EQ(bike->transform().childCount(), 0u);
    }
  }
  EXPECT_EQ(gm->PlayerBike.get(), gm->Bikes[c.riddenBike].get());
  EXPECT_TRUE(gm->PlayerBike->activeInHierarchy());
  EXPECT_EQ(countAll<BikeControl>(), 1 + static_cast<int>(gm->Aibikes.size()));
  // References into the levels left as data read as none; the raced level's are set.
  ASSERT_EQ(gm->finishboard.size(), 10u);
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(gm->finishboard[i].get() != nullptr, static_cast<int>(i) == c.level - 1) << i;
  EXPECT_EQ(gm->L5Cash.size(), 3u);
  for (auto& set : gm->L5Cash) EXPECT_EQ(set.get() != nullptr, c.level == 5);
  EXPECT_EQ(gm->BoostL7L1.get() != nullptr, c.level == 3);
  EXPECT_EQ(gm->CheckpointL8L2.get() != nullptr, c.level == 8);

  // The race ends by the level's own rules: first place with every checkpoint wins anywhere.
  finish(1, 5);
  advance(1);
  EXPECT_TRUE(shown("/Panels/LevelComplete"));
}

INSTANTIATE_TEST_SUITE_P(Levels, EachRace,
                         ::testing::Values(BuildCase{1, 0, 0}, BuildCase{2, 1, 1},
                                           BuildCase{3, 2, 2}, BuildCase{4, 3, 3},
                                           BuildCase{5, 4, 4}, BuildCase{6, 5, 5},
                                           BuildCase{7, 0, 0}, BuildCase{8, 5, 5},
                                           BuildCase{9, 6, 0}, BuildCase{10, -1, 0}));

// Loaded with no race chosen (a tool or a test looking at the scene), everything is built.
TEST_F(RaceBuild, WithNoLevelChosenTheWholeSceneIsBuilt) {
  UIHandlerV2::lvlnumber = 0;
  engine.scenes().loadScene("Gameplay");
  engine.frame();
  for (int l = 1; l <= 10; ++l)
    EXPECT_NE(at("/Race/Levels/Level" + std::to_string(l) + "/Road"), nullptr) << l;
  for (const char* bike : kBikes)
    EXPECT_NE(at(std::string("/Bikes/") + bike)->getComponent<BikeControl>(), nullptr) << bike;
}

// Restarting and the Next button load the scene again: each load builds the race it is for.
TEST_F(RaceBuild, EachLoadBuildsTheLevelItIsFor) {
  load(1);
  EXPECT_NE(at("/Race/Levels/Level1/Road"), nullptr);
  load(2);
  EXPECT_EQ(at("/Race/Levels/Level1/Road"), nullptr);
  EXPECT_NE(at("/Race/Levels/Level2/Road"), nullptr);
}

}  // namespace
