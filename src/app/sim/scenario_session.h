#pragma once
// The scenario commands and subjects a whole session needs (a player's career from the first
// start): the autopilot that follows the player from race to race, waiting for a race's end
// panel and for scene loads, and what the device services were asked (share, toast, links).
// The scenario runner hands them the words it does not know itself.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/sim/scenario.h"

namespace platform {
class Engine;
}

namespace sim {

// What the commands need of the running scenario.
class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  virtual platform::Engine& hostEngine() = 0;
  // Runs one frame of the game.
  virtual void hostFrame() = 0;
  // Bad input: exit status 2.
  [[noreturn]] virtual void hostBad(const std::string& why) = 0;
  // A failed wait: exit status 1.
  [[noreturn]] virtual void hostFail(const std::string& why) = 0;
  virtual double hostNumber(const Token& t) = 0;
};

class SessionCommands {
 public:
  explicit SessionCommands(ScenarioHost& host) : host_(host) {}

  // Command name: minimum and maximum words after it.
  static const std::map<std::string, std::pair<int, int>>& arity();
  // Whether this command is one of these (also `autopilot player|off`).
  static bool handles(const Command& c);
  void execute(const Command& c);
  // The value of a subject these know, or null.
  nlohmann::json subject(const std::vector<std::string>& words);
  // After every frame: hands each new race's player bike to the autopilot when following.
  void afterFrame();

 private:
  void autopilot(const Command& c);
  void waitRaceEnd(const Command& c);
  void waitLoad(const Command& c);
  // "victory", "failure" or "" for the race now running.
  std::string raceOutcome() const;
  double timeout(const Command& c, size_t& end);

  ScenarioHost& host_;
  bool following_ = false;
  float pace_ = 1;
};

}  // namespace sim
