// The screenshot race's event log on a small scene: the game's bike ridden over one ground,
// with or without a wall across its way, shows up as the effects it really makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game/race_events.h"
#include "bike/BikeControl.h"
#include "content/scene_loader.h"
#include "game_types.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

namespace {

struct Ride {
  const char* name;
  const char* ground;  // the ground's tag
  bool wall;           // a wall across the way 2.5 m ahead
  const char* want;    // the first event's kind, "" for none
  // Surface expected on that first event. It is empty for the wall ride, and the street ride
  // returns before comparing it.
  const char* surface;
};

class RaceEventRide : public ::testing::TestWithParam<Ride> {
 protected:
  // Writes the ride's scene to a file and loads it into this test's own engine. A null bike is a
  // fatal failure here, so the test body does not run with it.
  void SetUp() override {
    game::registerAllTypes();
    const Ride& r = GetParam();
    // The process id and the ride's name keep cases run in parallel processes out of each other's
    // directories, since TearDown deletes the whole directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("kestrova-events-" + std::to_string(::getpid()) + "-" + r.name);
    std::filesystem::create_directories(dir_);
    const std::string wall = r.wall ? R"({"name": "Wall", "position": [0, 1, 3],
                      "components": [{"type": "BoxCollider", "fields": {"size": [20, 2, 1]}}]},)"
                                    : "";
    // The ground box is 1 m thick and centred at y -0.5, so its top lies at y 0, with the bike
    // starting at 0.75 above it. The unnamed stream closes at the end of this statement, which
    // puts the whole scene on disk before the loader opens it.
    std::ofstream(dir_ / "scene.json") << R"({"objects": [)" << wall << R"(
      {"name": "Ground", "tag": ")" << r.ground
                                       << R"(", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]},
      {"name": "Bike", "prefab": "prefabs/bike.json", "position": [0, 0.75, 0],
       "override": [{"type": "BikeControl", "fields": {"activeControl": true}}]}
    ]})";
    content::SceneLoader loader(KESTROVA_SOURCE_DIR "/content");
    loader.load(engine.world(), (dir_ / "scene.json").string());
    bike = engine.world().findPath("/Bike");
    ASSERT_NE(bike, nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  platform::Engine engine;
  platform::GameObject* bike = nullptr;
  std::filesystem::path dir_;
};

TEST_P(RaceEventRide, LogsWhatTheBikeShows) {
  const Ride& r = GetParam();
  game::RaceEventLog log;
  log.watch("Player", *bike);
  engine.runFrames(30);  // settled on its wheels
  auto* body = bike->getComponent<platform::Rigidbody>();
  // Rolling at 12 m/s, 32 in the game's speed units.
  body->setVelocity(bike->transform().forward() * 12.0f);
  for (int i = 0; i < 90; ++i) {
    engine.frame();
    log.afterFrame(engine.time().time());
  }
  const std::vector<game::RaceEvent> events = log.events();
  if (*r.want == 0) {
    // Calling front() in the message is possible because gtest evaluates streamed text only when
    // the expectation fails, that is, when the list is not empty.
    EXPECT_TRUE(events.empty()) << game::kindName(events.front().kind);
    return;
  }
  ASSERT_FALSE(events.empty());
  const game::RaceEvent& e = events.front();
  EXPECT_STREQ(game::kindName(e.kind), r.want);
  EXPECT_EQ(e.racer, "Player");
  EXPECT_EQ(e.surface, r.surface);
  EXPECT_EQ(e.near, "");  // no other bike about
  EXPECT_GT(e.time, 0.5);
  EXPECT_GT(e.speed, 20);
  if (r.wall) {
    // The wall is 1 m deep and centred at z 3, so its near face is at z 2.5; the event may lie
    // between 1.5 and 3.5.
    EXPECT_NEAR(e.at.z, 2.5f, 1.0f) << "the sparks fly where the bike meets the wall";
  }

  std::ostringstream csv;
  log.writeCsv(csv);
  const std::string text = csv.str();
  EXPECT_EQ(text.rfind("time,racer,name,event,seconds,speed,intensity,surface,near,x,y,z\n", 0),
            0u);
  // The two commas after Player enclose the empty name column, as the rider is watched without a
  // name.
  EXPECT_NE(text.find(std::string(",Player,,") + r.want + ","), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Rides, RaceEventRide,
                         ::testing::Values(Ride{"dirt", "dirt", false, "dust", "dirt"},
                                           Ride{"wall", "street", true, "sparks", ""},
                                           Ride{"street", "street", false, "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
