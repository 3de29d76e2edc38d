// A level's track props: what each kind builds where, the lap-2 sets and boost chains, and the
// line a typo in a prop produces.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/content_error.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/trigger_binding.h"
#include "race/BoostPicker.h"
#include "race/Boostdeactivator.h"
#include "race/CheckpointPicked.h"
#include "race/RespawnPoint.h"
#include "race/fuelpick.h"
#include "shared/SceneNames.h"

namespace fs = std::filesystem;
using platform::GameObject;

namespace {

// Builds real scenes from a copied level and generated props. GoogleTest makes a new fixture for
// each test, so each starts with an empty engine and a null level.
class TrackProps : public ::testing::Test {
 protected:
  void SetUp() override {
    content::registerAll();
    // The process id is enough here: tests within one process run one after another, and TearDown
    // removes the directory between them.
    root = fs::temp_directory_path() / ("kestrova-props-" + std::to_string(::getpid()));
    fs::create_directories(root / "tracks");
    fs::copy_file(KESTROVA_SOURCE_DIR "/content/tracks/level01.json", root / "tracks/level01.json",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(root); }

  // Builds a one-level race layout whose level has these props; the level is shown.
  void build(const std::string& props) {
    // The stream is a temporary that closes at the end of this statement, so scene.json is
    // complete before the loader reads it. The props start on a line of their own, after the fixed
    // opening lines.
    std::ofstream(root / "scene.json")
        << "{\"objects\": [{\"name\": \"Race\", \"generate\": {\"type\": \"race_layout\",\n"
           "  \"levels\": [{\"track\": \"tracks/level01.json\", \"riders\": 2,\n"
           "  \"props\": [\n"
        << props << "\n]}]}}]}\n";
    content::SceneLoader loader(root);
    loader.load(engine.world(), "scene.json");
    level = engine.world().findPath("/Race/Levels/Level1");
    // An ASSERT returns from this helper only. The calling test carries on with a null level, so
    // tests look their objects up again and check them.
    ASSERT_NE(level, nullptr);
    // The set test reads activeInHierarchy, which also depends on the parents, so the level has to
    // be on before a set's own state can show.
    level->setActive(true);
  }
  // Returns the text of the content error, or "no error", which matches none of the expected
  // fragments and so fails the check with a readable message.
  std::string error(const std::string& props) {
    try {
      build(props);
    } catch (const content::ContentError& e) {
      return e.what();
    }
    return "no error";
  }
  GameObject* at(const std::string& path) { return engine.world().findPath(path); }

  fs::path root;
  platform::Engine engine;
  GameObject* level = nullptr;
};

TEST_F(TrackProps, EachKindIsATaggedTriggerWithItsComponent) {
  // Without a "set" the props go under Props, named by kind and a number that runs on across
  // kinds: the fuel is Fuel2 because two props come before it, not Fuel0.
  build(R"({"kind": "checkpoint", "at": [400]},
           {"kind": "respawn", "at": [800]},
           {"kind": "fuel", "at": [1200]},
           {"kind": "boost", "at": [1600], "across": 3})");
  struct Case {
    const char* path;
    const char* tag;
  };
  for (Case c : {Case{"Props/Checkpoint0", tags::CheckPoint}, Case{"Props/Respawn1", tags::cp},
                 Case{"Props/Fuel2", tags::fuel}, Case{"Props/Boost3", tags::boost}}) {
    SCOPED_TRACE(c.path);
    GameObject* o = at(std::string("/Race/Levels/Level1/") + c.path);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tag(), c.tag);
    auto* box = o->getComponent<platform::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
  }
  EXPECT_NE(at("/Race/Levels/Level1/Props/Checkpoint0")->getComponent<CheckpointPicked>(), nullptr);
  EXPECT_NE(at("/Race/Levels/Level1/Props/Fuel2")->getComponent<fuelpick>(), nullptr);
  // A respawn pose stands above the road so a bike put there drops onto its wheels.
  GameObject* respawn = at("/Race/Levels/Level1/Props/Respawn1");
  EXPECT_NE(respawn->getComponent<RespawnPoint>(), nullptr);
  GameObject* boost = at("/Race/Levels/Level1/Props/Boost3");
  // This has to be an ASSERT, because the next line takes child 0 and cannot do that on an object
  // without children.
  ASSERT_GT(boost->transform().childCount(), 0u);  // its visible model comes first
  EXPECT_EQ(boost->transform().child(0).gameObject().name(), "Model");
}

TEST_F(TrackProps, SetsGroupPropsAndHiddenSetsWaitForTheirLap) {
  // Each entry lists two distances and becomes two children of one object. That object is named by
  // "set" and sits directly under the level instead of under Props.
  build(R"({"kind": "checkpoint", "at": [300, 600], "set": "CheckpointL8L1"},
           {"kind": "checkpoint", "at": [400, 700], "set": "CheckpointL8L2", "hidden": true})");
  GameObject* first = at("/Race/Levels/Level1/CheckpointL8L1");
  GameObject* second = at("/Race/Levels/Level1/CheckpointL8L2");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->transform().childCount(), 2u);
  // The visible set is checked as well as the hidden one; if the level itself were off, both would
  // read as inactive and the hidden check would pass for the wrong reason.
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_FALSE(second->activeInHierarchy());
}

TEST_F(TrackProps, AChainShowsEachBoostAfterTheOneBefore) {
  // One entry with three distances gives three boosts, and the children keep the order of the
  // list. Only the first starts active; each one's nextBoost names the boost after it, and the
  // last holds null, which ends the chain.
  build(R"({"kind": "boost", "at": [300, 900, 1500], "chain": true, "set": "Boosts"})");
  GameObject* set = at("/Race/Levels/Level1/Boosts");
  // The loop below takes children 0 to 2, so the count has to be certain first.
  ASSERT_EQ(set->transform().childCount(), 3u);
  GameObject* b[3];
  for (size_t i = 0; i < 3; ++i) b[i] = &set->transform().child(i).gameObject();
  EXPECT_TRUE(b[0]->activeSelf());
  EXPECT_FALSE(b[1]->activeSelf());
  EXPECT_FALSE(b[2]->activeSelf());
  EXPECT_EQ(b[0]->getComponent<BoostPicker>()->nextBoost.get(), b[1]);
  EXPECT_EQ(b[1]->getComponent<BoostPicker>()->nextBoost.get(), b[2]);
  EXPECT_EQ(b[2]->getComponent<BoostPicker>()->nextBoost.get(), nullptr);
}

TEST_F(TrackProps, ABoostCancelZoneShowsItsCancelObjectForThePlayerOnly) {
  build(R"({"kind": "boostcancel", "at": [500]})");
  GameObject* zone = at("/Race/Levels/Level1/Props/BoostCancel0");
  ASSERT_NE(zone, nullptr);
  GameObject* cancel = at("/Race/Levels/Level1/Props/BoostCancel0/Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_NE(cancel->getComponent<Boostdeactivator>(), nullptr);
  // The cancel object starts hidden; entering the zone is what turns it on.
  EXPECT_FALSE(cancel->activeSelf());
  auto* binding = zone->getComponent<platform::TriggerBinding>();
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->tag, tags::pcollider);

  // The trigger is called directly, with no physics step, so only the tag of the entering collider
  // decides the outcome. The rider has to come first: once the player has shown the cancel object,
  // a wrongly accepted rider would go unnoticed.
  GameObject& rider = engine.world().createObject("RiderCollider");
  rider.setTag(tags::Aicollider);
  auto& riderBox = rider.addComponent<platform::BoxCollider>();
  binding->onTriggerEnter(riderBox);
  EXPECT_FALSE(cancel->activeSelf());
  GameObject& player = engine.world().createObject("PlayerCollider");
  player.setTag(tags::pcollider);
  binding->onTriggerEnter(player.addComponent<platform::BoxCollider>());
  EXPECT_TRUE(cancel->activeSelf());
}

// A props fragment with one mistake in it, and part of the message that mistake should give.
struct BadProp {
  const char* props;
  const char* message;
};

TEST_F(TrackProps, ATypoNamesTheFieldAndLine) {
  // Each entry breaks one thing only, so the message can be tied to it. For instance 99999 is a
  // valid number but lies beyond the lap, while "far" is no number at all; a gate length of 1
  // falls below the 5 m minimum.
  const BadProp cases[] = {
      {R"({"kind": "chekpoint", "at": [100]})", "\"kind\" is one of"},
      {R"({"kind": "coin"})", "\"at\" lists distances"},
      {R"({"kind": "coin", "at": [99999]})", "a distance lies on the lap"},
      {R"({"kind": "coin", "at": ["far"]})", "a distance is a number"},
      {R"({"kind": "coin", "at": [100], "across": 30})", "\"across\" keeps the prop on the road"},
      {R"({"kind": "coin", "at": [100], "chain": true})", "only boosts chain"},
      {R"({"kind": "coin", "at": [100], "colour": "red"})", "unknown key \"colour\""},
      {R"({"kind": "speedgate", "at": [100], "length": 1})", "\"length\" is 5 to 500 m"},
  };
  for (const BadProp& c : cases) {
    SCOPED_TRACE(c.props);
    const std::string e = error(c.props);
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
    // The colon after the file name is where the line number follows. Only its presence is
    // checked, not which line it gives.
    EXPECT_NE(e.find("scene.json:"), std::string::npos) << e;
  }
}

}  // namespace
