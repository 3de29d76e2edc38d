/*
 * Carries out the scenario commands that span scenes and races, and answers the subjects that go
 * with them. The waits run the game frame by frame through the host and look at the engine in
 * between, until the condition holds or the time limit ends them with a host failure. The
 * autopilot command leaves its wish in following_ and pace_; afterFrame reads both and puts a
 * pilot on whichever player bike is racing now. So afterFrame has to be called as frames go by, or
 * a later race's bike gets no pilot.
 */
#include "app/sim/scenario_session.h"

#include "app/sim/autopilot.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/links.h"
#include "platform/services/share.h"
#include "platform/services/toast.h"
#include "race/GameManager.h"
#include "standings/PositionManager.h"

namespace sim {

namespace {
// A null handle counts as not shown.
bool shown(const platform::Handle<platform::GameObject>& o) {
  return o && o->activeInHierarchy();
}
// An empty list gives "" and not null, because subject returns null for words it does not know.
nlohmann::json last(const std::vector<std::string>& list) {
  return list.empty() ? nlohmann::json("") : nlohmann::json(list.back());
}
}  // namespace

// The counts leave out the command's name: `wait-load SCENE timeout 5` has the maximum of 3. The
// autopilot command is not listed, since handles decides it by its second word.
const std::map<std::string, std::pair<int, int>>& SessionCommands::arity() {
  static const std::map<std::string, std::pair<int, int>> kArity = {
      {"wait-race-end", {0, 2}},
      {"wait-load", {0, 3}},
  };
  return kArity;
}

// Needs at least one word in the command. A quoted "player" or "off" is not taken as the keyword.
bool SessionCommands::handles(const Command& c) {
  const std::string& name = c.words[0].text;
  if (name == "autopilot")
    return c.words.size() >= 2 && !c.words[1].quoted &&
           (c.words[1].text == "player" || c.words[1].text == "off");
  return arity().count(name) > 0;
}

// Expects a command that handles accepted: autopilot reads words[1] without checking that it is
// there, and an unknown name does nothing.
void SessionCommands::execute(const Command& c) {
  const std::string& name = c.words[0].text;
  if (name == "autopilot")
    autopilot(c);
  else if (name == "wait-race-end")
    waitRaceEnd(c);
  else if (name == "wait-load")
    waitLoad(c);
}

// Splits a trailing `timeout S` off the command. `end` becomes the number of words left, name
// included: `wait-load Menu timeout 5` has 4 words, so end is 2 and the result 5. Without the
// suffix the limit is 300 seconds.
double SessionCommands::timeout(const Command& c, size_t& end) {
  end = c.words.size();
  // At least 3 words, so the command's own name is never tested as the keyword.
  if (end >= 3 && !c.words[end - 2].quoted && c.words[end - 2].text == "timeout") {
    const double s = host_.hostNumber(c.words[end - 1]);
    if (s < 0) host_.hostBad("a timeout cannot be negative");
    end -= 2;
    return s;
  }
  return 300;
}

void SessionCommands::autopilot(const Command& c) {
  if (c.words[1].text == "off") {
    if (c.words.size() != 2) host_.hostBad("autopilot off takes no more words");
    // Cleared before any frame runs; otherwise afterFrame would set the pilots' pace back to
    // pace_.
    following_ = false;
    // The pilots let go of the controls for a frame, then leave.
    auto pilots = host_.hostEngine().world().findObjectsOfType<Autopilot>();
    for (Autopilot* p : pilots) p->pace = 0;
    if (pilots.empty()) return;
    host_.hostFrame();
    // Searched again, since the frame just run may have changed which pilots exist.
    for (Autopilot* p : host_.hostEngine().world().findObjectsOfType<Autopilot>())
      host_.hostEngine().world().destroy(*p);
    host_.hostFrame();
    return;
  }
  // Back to full pace unless a number follows, so `autopilot player` does not keep the pace of an
  // earlier command.
  pace_ = 1;
  if (c.words.size() == 3) {
    const double pace = host_.hostNumber(c.words[2]);
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(pace >= 0 && pace <= 1)) host_.hostBad("the autopilot's pace is 0 to 1");
    pace_ = static_cast<float>(pace);
  }
  following_ = true;
  // Takes effect at once when a race is already under way.
  afterFrame();
}

// Whatever is still missing (manager, active bike, running standings) only means trying again
// after the next frame.
void SessionCommands::afterFrame() {
  if (!following_) return;
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* bike = gm ? gm->PlayerBike.get() : nullptr;
  if (!bike || !bike->activeInHierarchy()) return;
  // The race is under way once the hand-over has switched the standings on.
  auto* standings = bike->getComponent<PositionManager>();
  if (!standings || !standings->enabled()) return;
  // A bike that already has a pilot only gets the new pace, so calling this every frame does not
  // add a second one.
  if (Autopilot* p = bike->getComponent<Autopilot>()) {
    p->pace = pace_;
    return;
  }
  bike->addComponent<Autopilot>().pace = pace_;
}

// No GameManager reads the same as a race without a result. Victory is tested first and wins if
// both panels are up.
std::string SessionCommands::raceOutcome() const {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return "";
  if (shown(gm->levelcomplete_panel)) return "victory";
  if (shown(gm->levelfailed_panel)) return "failure";
  return "";
}

// Returns without running a frame if an end panel is already up. The limit is tested before each
// frame, so `timeout 0` fails at once when none is.
void SessionCommands::waitRaceEnd(const Command& c) {
  size_t end;
  const double limit = timeout(c, end);
  if (end != 1) host_.hostBad("wait-race-end [timeout S]");
  auto& t = host_.hostEngine().time();
  const double start = t.realtimeSinceStartup();
  while (raceOutcome().empty()) {
    if (t.realtimeSinceStartup() - start >= limit)
      host_.hostFail("no end panel after " + nlohmann::json(limit).dump() + " s");
    host_.hostFrame();
  }
}

void SessionCommands::waitLoad(const Command& c) {
  size_t end;
  const double limit = timeout(c, end);
  if (end > 2) host_.hostBad("wait-load [SCENE] [timeout S]");
  auto& scenes = host_.hostEngine().scenes();
  std::string wanted = end == 2 ? c.words[1].text : "";
  // A misspelt scene is bad input straight away, not a failed wait after the whole timeout.
  if (!wanted.empty() && scenes.indexOf(wanted) < 0)
    host_.hostBad("no scene \"" + wanted + "\" in the build list");
  auto& t = host_.hostEngine().time();
  const double start = t.realtimeSinceStartup();
  for (;;) {
    // Counting loads, not comparing names, also catches a reload of the same scene. Only loads
    // after the command starts count. If another scene than the wanted one arrives, the count is
    // taken afresh and the wait goes on under the same start time.
    const int loads = scenes.loadCount();
    while (scenes.loadCount() == loads) {
      if (t.realtimeSinceStartup() - start >= limit)
        host_.hostFail("no load" + (wanted.empty() ? std::string() : " of " + wanted) + " after " +
                       nlohmann::json(limit).dump() + " s (the scene is " + scenes.currentName() +
                       ")");
      host_.hostFrame();
    }
    if (wanted.empty() || scenes.currentName() == wanted) break;
  }
  // The new scene's first frame: its components have started.
  host_.hostFrame();
}

nlohmann::json SessionCommands::subject(const std::vector<std::string>& w) {
  platform::Engine& engine = host_.hostEngine();
  if (w.size() == 1 && w[0] == "race") return raceOutcome();
  if (w.size() == 1 && w[0] == "loads") return engine.scenes().loadCount();
  if (w.size() == 1 && w[0] == "quit") return engine.quitRequested();
  if (w.size() == 2 && (w[0] == "share" || w[0] == "toast" || w[0] == "link") &&
      (w[1] == "count" || w[1] == "last")) {
    const std::vector<std::string>& list = w[0] == "share"   ? platform::Share::of(engine).shared()
                                           : w[0] == "toast" ? platform::Toast::of(engine).shown()
                                                             : platform::Links::of(engine).opened();
    return w[1] == "count" ? nlohmann::json(list.size()) : last(list);
  }
  return nullptr;
}

}  // namespace sim
