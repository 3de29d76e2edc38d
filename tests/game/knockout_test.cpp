#include <gtest/gtest.h>

#include "race_fixture.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "game_types.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"
#include "shared/WaypointContainer.h"
#include "standings/KnockOutRound.h"
#include "standings/PositionManager.h"
#include "standings/Positiondisplay.h"

using namespace platform;

namespace {

// Frames of a quarter second add up to exactly 21 s in 84 frames.
constexpr float kFrame = 0.25f;
constexpr int kFramesPerRound = 84;

struct Rider {
  const char* name;
  float z;
};

// The knockout level built by hand: racers stand still on a straight track, all heading for the
// waypoint at z 100, so the one with the larger z is further ahead. The elimination panel sits on
// the gameplay panel as in the race scene, and the race controller also lists a rider of another
// level that never takes part.
class Knockout : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    UIHandlerV2::lvlnumber = 4;
  }
  void TearDown() override { UIHandlerV2::lvlnumber = 0; }

  // `racing` false leaves the standings switched off, as before the race intro hands over.
  void build(std::optional<float> playerZ, const std::vector<Rider>& list, bool racing = true) {
    World& w = engine.world();
    w.createObject("Track").addComponent<WaypointContainer>().waypoints = {
        {0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}};
    w.beginBatch();
    gm = &w.createObject("GameManager").addComponent<GameManager>();
    auto& gameplay = w.createObject("gameplay");
    gm->gameplay_panel = gameplay.handle();
    panel = &w.createObject("Elimination", &gameplay);
    panel->setActive(false);
    panel->addComponent<KnockOutRound>();
    gm->Eliminationobject = panel->handle();
    timeText = &w.createObject("Time", panel).addComponent<Text>();
    gm->Eliminationtimetext = timeText;
    auto& alertObject = w.createObject("Alert", panel);
    alertObject.setActive(false);
    alert = &alertObject.addComponent<Text>();
    gm->Eliminationalerttext = alert;
    sound = &w.createObject("EliminationSound").addComponent<AudioSource>();
    sound->playOnAwake = false;
    gm->Eliminationsound = sound;
    failPanel = &w.createObject("levelfailpanel");
    failPanel->setActive(false);
    gm->levelfailed_panel = failPanel->handle();
    auto& boardObject = w.createObject("Board");
    auto& board = boardObject.addComponent<Positiondisplay>();
    for (int i = 0; i < 7; ++i) {
      rows.push_back(&w.createObject("Row" + std::to_string(i + 1), &boardObject));
      board.positionimagearray.push_back(rows.back()->handle());
    }
    if (playerZ) {
      player = &racer("Player", tags::Player, *playerZ);
      gm->Bikes = {player->gameObject().handle()};
    }
    for (const Rider& r : list) {
      riders.push_back(&racer(r.name, tags::Ai, r.z));
      riders.back()->Playername = r.name;
      gm->Aibikes.push_back(riders.back()->gameObject().handle());
    }
    auto& spare = w.createObject("Spare");
    spare.setTag(tags::Ai);
    spare.addComponent<PositionManager>();
    spare.setActive(false);
    gm->Aibikes.push_back(spare.handle());
    if (!racing) {
      if (player) player->setEnabled(false);
      for (PositionManager* pm : riders) pm->setEnabled(false);
    }
    w.endBatch();
    ASSERT_TRUE(panel->activeSelf()) << "set-up shows the panel in level 4";
    engine.runFrames(3, kFrame);  // positions settle
  }

  PositionManager& racer(const std::string& name, const char* tag, float z) {
    auto& o = engine.world().createObject(name);
    o.setTag(tag);
    o.transform().setPosition({0, 0, z});
    auto& pm = o.addComponent<PositionManager>();
    pm.current_Waypoint = 1;
    return pm;
  }
  PositionManager& rider(const std::string& name) {
    auto it = std::find_if(riders.begin(), riders.end(),
                           [&](PositionManager* pm) { return pm->gameObject().name() == name; });
    return **it;
  }
  // Runs frames until the next round has been held.
  void runRound() {
    const int before = KnockOutRound::counter;
    for (int i = 0; i <= kFramesPerRound && KnockOutRound::counter == before; ++i)
      engine.frame(kFrame);
    ASSERT_EQ(KnockOutRound::counter, before + 1);
  }
  std::vector<std::string> out() {
    std::vector<std::string> names;
    for (PositionManager* pm : riders)
      if (!pm->gameObject().activeSelf()) names.push_back(pm->gameObject().name());
    return names;
  }
  std::vector<int> rowsHidden() {
    std::vector<int> entries;
    for (size_t i = 0; i < rows.size(); ++i)
      if (!rows[i]->activeSelf()) entries.push_back(static_cast<int>(i));
    return entries;
  }

  Engine engine;
  GameManager* gm = nullptr;
  GameObject* panel = nullptr;
  GameObject* failPanel = nullptr;
  Text* timeText = nullptr;
  Text* alert = nullptr;
  AudioSource* sound = nullptr;
  std::vector<GameObject*> rows;
  PositionManager* player = nullptr;
  std::vector<PositionManager*> riders;
};

const std::vector<Rider> kField = {
    {"Rider 1", 45}, {"Rider 2", 40}, {"Rider 3", 35}, {"Rider 4", 30}, {"Rider 5", 5}};

TEST_F(Knockout, TheCountdownRunsInGameTimeAndTheRoundComesAtZero) {
  build(50, kField);
  EXPECT_EQ(timeText->text, "20") << "the first frame already shows 20";
  EXPECT_EQ(KnockOutRound::timeint, 20);
  engine.time().setTimeScale(0);
  engine.runFrames(100, kFrame);
  engine.time().setTimeScale(1);
  EXPECT_EQ(KnockOutRound::time, 21 - 3 * kFrame) << "paused by time scale";
  engine.runFrames(kFramesPerRound - 4, kFrame);
  EXPECT_EQ(KnockOutRound::time, kFrame);
  EXPECT_EQ(timeText->text, "0") << "the last fraction of a second shows 0";
  EXPECT_EQ(KnockOutRound::counter, 0);
  EXPECT_TRUE(out().empty());
  engine.frame(kFrame);  // time reaches exactly 0
  EXPECT_EQ(KnockOutRound::counter, 1);
  EXPECT_EQ(KnockOutRound::time, 21);
  EXPECT_EQ(out(), std::vector<std::string>{"Rider 5"});
  engine.frame(kFrame);
  EXPECT_EQ(timeText->text, "20");
}

// Racers tested before an eliminated rider keep it, frozen behind them, until the next round.
TEST_F(Knockout, FourRoundsEliminateTheLastPlacedThenThePanelGoes) {
  build(50, kField);
  ASSERT_EQ(player->position, 1);
  ASSERT_EQ(rider("Rider 5").position, 6);
  rider("Rider 4").Playername = "";
  struct Move {
    const char* who;
    float z;
  };
  struct Round {
    std::vector<Move> moves;  // placed before the round
    std::vector<std::string> out;
    const char* alert;
    int sounds;
    std::vector<int> rowsHidden;
  };
  const Round rounds[] = {
      {{}, {"Rider 5"}, "Rider 5 ELIMINATED", 1, {5}},
      // The player and Rider 4 are last of those left, but both were tested before Rider 5 and
      // still count it behind them: nobody goes.
      {{{"Player", 8}, {"Rider 4", 10}}, {"Rider 5"}, "Rider 5 ELIMINATED", 1, {4, 5}},
      // Fresh lists: Rider 4 is last now and goes, with its empty name.
      {{{"Player", 12}}, {"Rider 4", "Rider 5"}, " ELIMINATED", 2, {3, 4, 5}},
      {{{"Rider 1", 2}}, {"Rider 1", "Rider 4", "Rider 5"}, "Rider 1 ELIMINATED", 3, {2, 3, 4, 5}},
  };
  int n = 0;
  for (const Round& r : rounds) {
    SCOPED_TRACE("round " + std::to_string(++n));
    for (const Move& m : r.moves) {
      PositionManager& pm = std::string(m.who) == "Player" ? *player : rider(m.who);
      pm.transform().setPosition({0, 0, m.z});
    }
    engine.runFrames(3, kFrame);
    runRound();
    EXPECT_EQ(out(), r.out);
    EXPECT_EQ(alert->text, r.alert);
    EXPECT_TRUE(alert->gameObject().activeSelf());
    EXPECT_EQ(sound->playCount(), r.sounds);
    EXPECT_EQ(rowsHidden(), r.rowsHidden);
    EXPECT_EQ(panel->activeSelf(), n < 4);
  }
  EXPECT_FALSE(failPanel->activeSelf());
  EXPECT_TRUE(player->gameObject().activeSelf());

  const std::string shown = timeText->text;
  rider("Rider 2").transform().setPosition({0, 0, 1});  // last by far, and nobody cares
  engine.runFrames(3 * kFramesPerRound, kFrame);
  EXPECT_EQ(KnockOutRound::counter, 4);
  EXPECT_EQ(timeText->text, shown);
  EXPECT_EQ(out().size(), 3u);
  EXPECT_EQ(sound->playCount(), 3);
}

TEST_F(Knockout, ThePlayerLastFailsAtOnceAndTheRidersAfterAreStillTested) {
  build(3, kField);
  ASSERT_EQ(player->position, 6);
  // Markers of the riders' state before the round: a refresh rebuilds their lists.
  for (PositionManager* pm : riders) pm->opponetVehicles.clear();
  runRound();
  EXPECT_TRUE(failPanel->activeSelf());
  EXPECT_FALSE(gm->gameplay_panel->activeSelf());
  EXPECT_TRUE(player->gameObject().activeSelf()) << "the player's bike stays";
  EXPECT_TRUE(out().empty());
  for (PositionManager* pm : riders) {
    EXPECT_EQ(pm->opponetVehicles.size(), 5u) << pm->Playername;
    EXPECT_FALSE(pm->calculatePosition) << pm->Playername;
  }
  EXPECT_FALSE(player->calculatePosition);

  // Positions are frozen from now on.
  const int before = rider("Rider 1").position;
  rider("Rider 1").transform().setPosition({0, 0, 1});
  engine.runFrames(10, kFrame);
  EXPECT_EQ(rider("Rider 1").position, before);
}

TEST_F(Knockout, RacersWhoseStandingsHaveNotStartedAreNeverEliminated) {
  build(50, kField, /*racing=*/false);
  runRound();
  EXPECT_TRUE(out().empty());
  EXPECT_FALSE(failPanel->activeSelf());
  EXPECT_EQ(sound->playCount(), 0);
  // Once the race is on, rounds work as usual.
  player->setEnabled(true);
  for (PositionManager* pm : riders) pm->setEnabled(true);
  engine.runFrames(3, kFrame);
  runRound();
  EXPECT_EQ(out(), std::vector<std::string>{"Rider 5"});
}

// Alone, a racer is first and last at once, and first place is never eliminated.
TEST_F(Knockout, ASingleRacerIsNeverEliminated) {
  struct Case {
    const char* who;
    bool isPlayer;
  };
  for (Case c : {Case{"the player", true}, Case{"a rider", false}}) {
    SCOPED_TRACE(c.who);
    if (c.isPlayer)
      build(50, {});
    else
      build(std::nullopt, {{"Loner", 50}});
    PositionManager& racer = c.isPlayer ? *player : *riders[0];
    ASSERT_EQ(racer.total_Contestants, 1);
    for (int i = 0; i < 4; ++i) runRound();
    EXPECT_EQ(racer.position, 1);
    EXPECT_TRUE(racer.gameObject().activeSelf());
    EXPECT_FALSE(failPanel->activeSelf());
    EXPECT_EQ(sound->playCount(), 0);
    EXPECT_FALSE(panel->activeSelf());
    engine.world().unloadScene();
    riders.clear();
    rows.clear();
    player = nullptr;
  }
}

// The race scene as built from content: the countdown runs in the knockout level only, from the
// race's hand-over, and a round removes someone.
class KnockoutScene : public RaceScene {
 protected:
  // Loads a level and hands over to the race as the intro does at its end.
  void race(int level) {
    load(level);
    gm->EnableAicontrol();
    engine.runFrames(3);
  }
};

TEST_F(KnockoutScene, OnlyTheKnockoutLevelCountsDownAndARoundRemovesTheLastPlaced) {
  KnockOutRound::counter = -1;  // a value the start step would overwrite
  race(1);
  engine.runFrames(30);
  EXPECT_EQ(KnockOutRound::counter, -1) << "no countdown outside level 4";

  race(4);
  ASSERT_EQ(KnockOutRound::counter, 0);
  EXPECT_LT(KnockOutRound::time, 21.0f);
  EXPECT_EQ(gm->Eliminationtimetext->text, std::to_string(KnockOutRound::timeint));
  KnockOutRound::time = 0.001f;  // the end of the first round
  engine.frame();
  EXPECT_EQ(KnockOutRound::counter, 1);
  EXPECT_FALSE(engine.world().findPath("/Canvas/gameplay/PositionBoard/Row6")->activeSelf());
  std::vector<std::string> gone;
  for (const auto& bike : gm->Aibikes)
    if (auto* pm = bike->getComponent<PositionManager>(); pm && pm->started())
      if (!bike->activeSelf()) gone.push_back(pm->Playername);
  const bool failed = gm->levelfailed_panel->activeSelf();
  ASSERT_EQ(gone.size() + (failed ? 1 : 0), 1u) << "exactly the last-placed racer goes";
  if (!failed) {
    EXPECT_EQ(gm->Eliminationalerttext->text, gone[0] + " ELIMINATED");
    EXPECT_TRUE(gm->Eliminationalerttext->gameObject().activeInHierarchy());
  }
}

}  // namespace
