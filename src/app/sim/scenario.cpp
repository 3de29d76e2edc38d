/*
 * Turns a scenario text into checked commands and plays them against a simulated engine, one at a
 * time and in file order. Each line is split into tokens, and its command name and word count are
 * checked before an engine exists, so a syntax error costs no run. The runner then owns the
 * engine, the log capture and a snapshot of the settings store, and remembers the current line for
 * error messages. Commands change engine state directly or step frames, while conditions read a
 * subject and compare it as JSON. The exit code is 0 for success, 1 for a failed expectation and 2
 * for bad input or another error.
 */
#include "app/sim/scenario.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/sim/autopilot.h"
#include "app/sim/scenario_error.h"
#include "app/sim/scenario_session.h"
#include "app/sim/state_dump.h"
#include "content/build_list.h"
#include "content/content_error.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "content/value_json.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/text_escape.h"
#include "platform/input/input.h"
#include "platform/services/ad_network.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"

namespace sim {

using nlohmann::json;

// ---- reading --------------------------------------------------------------------------------

namespace {

// Splits one line into words in a single pass. A word is a quoted text, a bracketed JSON value or
// a run of non-space characters, and the first character decides which. The quoted flag travels
// with the token because later steps treat "5" and 5, or "store" and store, differently.
std::vector<Token> tokenize(const std::string& line, const std::string& file, int number) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    // A hash starts a comment only where a new word could begin: a #b drops the second word, while
    // a#b stays one word.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\' && i < line.size()) {
          // A backslash keeps the next character as it is, so \" gives a quote and \n gives a
          // plain n, not a line break.
          t.text += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          t.text += d;
        }
      }
      if (!closed) throw ScenarioError(file, number, "a text is missing its closing quote");
    } else if (c == '[' || c == '{') {
      // A JSON list or object is one word, spaces and all.
      int depth = 0;
      // Brackets inside JSON strings must not count. In ["a]", 1] the first bracket makes the
      // depth 1, the one inside the string is skipped, and the last brings the depth back to 0 and
      // ends the word.
      bool inString = false;
      size_t start = i;
      for (; i < line.size(); ++i) {
        char d = line[i];
        if (inString) {
          if (d == '\\')
            ++i;
          else if (d == '"')
            inString = false;
          continue;
        }
        if (d == '"') inString = true;
        if (d == '[' || d == '{') ++depth;
        if (d == ']' || d == '}') {
          if (--depth == 0) {
            ++i;
            break;
          }
        }
      }
      // This check must come before the substr. A backslash at the very end of an open string
      // moves i past the line's end, but the depth is then still above 0, so the line is refused
      // here.
      if (depth != 0) throw ScenarioError(file, number, "a list is missing its closing bracket");
      t.text = line.substr(start, i - start);
    } else {
      size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      // Quotes have no meaning inside a bare word, so a path with spaces must be quoted from its
      // first character.
      t.text = line.substr(start, i - start);
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Coarse limits, checked while parsing. Commands with several forms check the exact shape again
// when they run: "store set KEY" has two words and passes {1, 3}, and storeCommand then refuses
// it. Commands of SessionCommands have their own table.
const std::map<std::string, std::pair<int, int>> kArity = {
    // name: minimum and maximum words after the command
    {"seed", {1, 1}},   {"store", {1, 3}},     {"load", {1, 1}},         {"open", {1, 1}},
    {"frames", {1, 1}}, {"advance", {1, 1}},   {"advance-real", {1, 1}}, {"timescale", {1, 1}},
    {"call", {2, 3}},   {"press", {1, 1}},     {"hold", {1, 1}},         {"release", {1, 1}},
    {"set", {3, 3}},    {"expect", {2, 5}},    {"wait-until", {2, 7}},   {"dump", {1, 2}},
    {"key", {2, 2}},    {"axis", {2, 2}},      {"tilt", {3, 3}},         {"device", {2, 2}},
    {"ad", {1, 3}},     {"autopilot", {1, 2}},
};

// An operator is recognised only as a word of its own, so the spaces around it are required:
// coins>=5 is one bare word and holds no operator.
const std::vector<std::string> kOps = {"==", "!=", "<", "<=", ">", ">=", "~="};

// A quoted "==" is an ordinary text, which lets a subject or a value contain an operator's
// spelling.
bool isOp(const Token& t) {
  return !t.quoted && std::find(kOps.begin(), kOps.end(), t.text) != kOps.end();
}

}  // namespace

// Gives the commands in file order, or throws ScenarioError at the first bad line. Blank and
// comment-only lines give no command but still count, so the numbers in messages match the file.
// The check covers names and word counts; whether objects, fields or values exist is known only
// when a command runs.
std::vector<Command> parseScenario(const std::string& text, const std::string& fileName) {
  std::vector<Command> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    Command c{number, tokenize(line, fileName, number)};
    if (c.words.empty()) continue;
    const std::string& name = c.words[0].text;
    auto it = kArity.find(name);
    const std::pair<int, int>* range = it != kArity.end() ? &it->second : nullptr;
    // A session command's range replaces one of the same name in kArity. This matches
    // Runner::execute, which also asks the session first.
    if (auto more = SessionCommands::arity().find(name); more != SessionCommands::arity().end())
      range = &more->second;
    if (!range || c.words[0].quoted)
      throw ScenarioError(fileName, number, "unknown command \"" + name + "\"");
    int args = static_cast<int>(c.words.size()) - 1;
    if (args < range->first || args > range->second)
      throw ScenarioError(fileName, number, "wrong number of words for \"" + name + "\"");
    if (name == "expect" || name == "wait-until") {
      // Looks for the first unquoted operator with at least one word after it. This finds a
      // malformed condition before the run starts, and holds() later checks that a subject stands
      // before the operator.
      auto op = std::find_if(c.words.begin() + 1, c.words.end(), isOp);
      if (op == c.words.end() || op + 1 == c.words.end())
        throw ScenarioError(fileName, number,
                            name + " needs SUBJECT OP VALUE (OP one of == != < <= > >= ~=)");
    }
    out.push_back(std::move(c));
  }
  return out;
}

// ---- reading the file ----------------------------------------------------------------------

namespace {

// Fills `text` with the file, or says why it cannot be a scenario. A FIFO or a device could
// block or never end, and a directory reads as nothing: only regular files are read.
std::string readScenarioText(const std::filesystem::path& file, std::string& text) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec) return "cannot read the scenario: " + ec.message();
  if (!std::filesystem::is_regular_file(status)) return "the scenario is not a regular file";
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return "cannot read the scenario: " + ec.message();
  // The size is checked before the buffer grows, so an oversized file is refused without
  // allocating memory for it.
  if (size > kMaxScenarioBytes)
    return fmt::format("the scenario is larger than {} bytes", kMaxScenarioBytes);
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the scenario";
  text.resize(static_cast<size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(size));
  // Trims the text to the bytes really read, in case the file became shorter after its size was
  // taken. Otherwise the tail would be zero bytes and would be parsed as part of the scenario.
  text.resize(static_cast<size_t>(in.gcount()));
  return "";
}

}  // namespace

// ---- running --------------------------------------------------------------------------------

namespace {

// This comes to 108000 frames, and kMaxWait below to 1800 seconds. The frame limit also stops an
// advance whose clock moves too slowly to arrive.
constexpr int kFrameLimit = 60 * 60 * 30;        // half an hour of frames for one command
constexpr double kMaxWait = kFrameLimit / 60.0;  // seconds: the longest any command may wait
constexpr double kMaxTimeScale = 100;
constexpr double kMaxTilt = 100;  // g

// Plays parsed commands on an engine it owns, and serves as host for SessionCommands, which steps
// frames and reports errors through the host methods. ScenarioError means the scenario itself is
// wrong and ExpectationFailed means a condition did not hold; runScenarioFile turns the two into
// different exit codes. Construction throws if the store cannot be copied or written.
class Runner : public ScenarioHost {
 public:
  Runner(std::string file, const RunOptions& options, std::ostream& out)
      : file_(std::move(file)),
        scenarioDir_(std::filesystem::path(file_).parent_path()),
        options_(options),
        out_(out),
        engine_(platform::EngineOptions{options.seed, options.dataDir}),
        loader_(std::make_shared<content::SceneLoader>(options.contentRoot)) {
    // The load command resolves names and indexes against this list, so it is filled before the
    // first command can run.
    engine_.scenes().setBuildList(content::loadBuildList(loader_));
    platform::Input::of(engine_);
    // Without a copy of the store, the run's writes could not be undone: do not start.
    if (!engine_.store().snapshot(snapshot_))
      throw std::runtime_error("cannot read the settings store to keep a copy of it");
    // A scenario's job is writing the store; on one that cannot be written it would only
    // pretend.
    if (engine_.store().readOnly())
      throw std::runtime_error("the settings store in " + options.dataDir.string() +
                               " is read-only: progress will not be saved, so the scenario does "
                               "not run");
  }

  platform::Engine& hostEngine() override { return engine_; }
  void hostFrame() override { frame(); }
  [[noreturn]] void hostBad(const std::string& why) override { bad(why); }
  // Lets a session command fail like expect does, with exit code 1, where hostBad reports bad
  // input with exit code 2.
  [[noreturn]] void hostFail(const std::string& why) override {
    throw ExpectationFailed(file_ + ":" + std::to_string(line_) + ": " + why);
  }
  double hostNumber(const Token& t) override { return number(t); }

  void run(const std::vector<Command>& commands) {
    for (const Command& c : commands) {
      // Set before the command runs, so that an exception from anywhere inside it can be reported
      // with the right line.
      line_ = c.line;
      execute(c);
    }
  }

  // Undoes every store write of this run, in one transaction.
  void restoreStore() { engine_.store().restore(snapshot_); }

  // "file:line" of the command running now.
  std::string where() const { return file_ + ":" + std::to_string(line_); }

 private:
  [[noreturn]] void bad(const std::string& why) { throw ScenarioError(file_, line_, why); }

  static const std::string& word(const Command& c, size_t i) { return c.words.at(i).text; }

  // A copy whose texts are valid UTF-8: bytes that are not (a store value, a scenario word) are
  // escaped, so printing never fails.
  static json escaped(const json& v) {
    // JSON's dump() throws on a string that is not valid UTF-8. Arrays and objects are rebuilt
    // recursively so that nested texts and object keys are covered too.
    if (v.is_string()) return platform::escapeInvalidUtf8(v.get_ref<const std::string&>());
    if (v.is_array()) {
      json out = json::array();
      for (const json& e : v) out.push_back(escaped(e));
      return out;
    }
    if (v.is_object()) {
      json out = json::object();
      for (const auto& [k, e] : v.items()) out[platform::escapeInvalidUtf8(k)] = escaped(e);
      return out;
    }
    return v;
  }
  static std::string printed(const json& v) { return escaped(v).dump(); }

  // A number within [lowest, highest]; anything else is an error naming `what`.
  double number(const Token& t, double lowest, double highest, const std::string& what) {
    const double v = number(t);
    if (v < lowest || v > highest)
      bad(fmt::format("{} is {} to {}, not {}", what, lowest, highest, t.text));
    return v;
  }

  // Accepts an unquoted word that is a finite number from its first to its last character. 1e3
  // gives 1000, while 12abc, inf, nan and "5" in quotes are refused. The throw inside the try
  // sends these cases to the same handler as stod's own errors for text that is no number or is
  // out of range.
  double number(const Token& t) {
    try {
      size_t used = 0;
      double v = std::stod(t.text, &used);
      if (used != t.text.size() || t.quoted || !std::isfinite(v)) throw std::invalid_argument("");
      return v;
    } catch (const std::exception&) {
      bad("\"" + t.text + "\" is not a number");
    }
  }

  // A value word: JSON when it reads as JSON, else a bare text.
  static json value(const Token& t) {
    // Quoting forces a text: "5" stays a string, while 5 becomes a number, true a boolean and [1,
    // 2] a list. A bare word that is not JSON, such as Menu, needs no quotes to be a string.
    if (t.quoted) return t.text;
    json v = json::parse(t.text, nullptr, false);
    return v.is_discarded() ? json(t.text) : v;
  }

  // Finds the object or ends the command with an error, so callers can use the reference without a
  // check. Use the exists subject to ask about an object that may be missing.
  platform::GameObject& object(const std::string& path) {
    platform::GameObject* o = engine_.world().findPath(path);
    if (!o) bad("no object at \"" + path + "\"");
    return *o;
  }

  std::pair<platform::Component*, std::string> member(const std::string& path,
                                                      const std::string& dotted) {
    // The first dot splits the type from the member, so anything after it, further dots included,
    // belongs to the member name. The component returned is never null, but the member name is not
    // looked up here; callers do that.
    size_t dot = dotted.find('.');
    if (dot == std::string::npos) bad("expected Component.member, got \"" + dotted + "\"");
    std::string typeName = dotted.substr(0, dot);
    const platform::TypeInfo* type = platform::TypeRegistry::instance().find(typeName);
    if (!type) bad("unknown component type \"" + typeName + "\"");
    platform::GameObject& o = object(path);
    platform::Component* c = o.getComponent(*type);
    if (!c) bad("\"" + o.path() + "\" has no " + typeName);
    return {c, dotted.substr(dot + 1)};
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The one place where this class steps the engine. The session is told after each completed
  // frame, so a command that called the engine directly would let the session's state fall behind.
  // If the engine throws, that notice is skipped and the run ends.
  void frame() {
    try {
      engine_.frame();
    } catch (const content::ContentError&) {
      throw;  // a scene with bad content
    }
    session_.afterFrame();
  }

  // Runs one command that has passed parseScenario, which is why the branches index words up to
  // their minimum count without checking. The session is asked first. Bad arguments end in bad(),
  // which throws, so the code after such a check can rely on it.
  void execute(const Command& c) {
    const std::string& name = word(c, 0);
    size_t n = c.words.size();
    if (SessionCommands::handles(c)) {
      session_.execute(c);
    } else if (name == "seed") {
      const Token& t = c.words[1];
      uint64_t seed = 0;
      const char* end = t.text.data() + t.text.size();
      const auto [ptr, ec] = std::from_chars(t.text.data(), end, seed);
      // The whole word must be digits that fit in 64 bits. from_chars takes no minus sign for an
      // unsigned type, so -1 fails, 12x leaves ptr before the end, and 18446744073709551616 gives
      // a range error.
      if (t.quoted || t.text.empty() || ec != std::errc() || ptr != end)
        bad("a seed is a whole number from 0 to 18446744073709551615, not \"" + t.text + "\"");
      engine_.random().setSeed(seed);
    } else if (name == "store") {
      storeCommand(c);
    } else if (name == "load") {
      const Token& t = c.words[1];
      auto& scenes = engine_.scenes();
      // An unquoted word of one to five digits is a build index, short enough for stoi not to
      // overflow. Longer or quoted digits are looked up as a scene name, so "12" in quotes means
      // the scene called 12.
      bool numeric = !t.quoted && !t.text.empty() && t.text.size() < 6 &&
                     std::all_of(t.text.begin(), t.text.end(), ::isdigit);
      int index = numeric ? std::stoi(t.text) : scenes.indexOf(t.text);
      if (index < 0 || index >= static_cast<int>(scenes.buildList().size()))
        bad("no scene \"" + t.text + "\" in the build list");
      scenes.loadScene(index);
      frame();  // the load takes effect at the end of this frame
    } else if (name == "open") {
      openFile(word(c, 1));
    } else if (name == "frames") {
      double v = number(c.words[1]);
      // Since the number is read as a double, 1e2 is accepted as 100, while 2.5 is refused. The
      // limit also keeps the cast to int in range.
      if (v < 0 || v != std::floor(v) || v > kFrameLimit)
        bad("frames takes a whole number up to " + std::to_string(kFrameLimit));
      frames(static_cast<int>(v));
    } else if (name == "advance" || name == "advance-real") {
      advance(number(c.words[1]), name == "advance-real");
    } else if (name == "timescale") {
      // Zero is allowed and stops game time. A later advance is then refused, while advance-real
      // and wait-until go by real time and still work.
      const double v = number(c.words[1], 0, kMaxTimeScale, "the time scale");
      engine_.time().setTimeScale(static_cast<float>(v));
    } else if (name == "call") {
      auto [comp, op] = member(word(c, 1), word(c, 2));
      const platform::OpInfo* info = comp->type().op(op);
      if (!info) bad(comp->type().name() + " has no operation \"" + op + "\"");
      platform::Value arg;
      // There are four words only when an argument was given. It is converted to the kind the
      // operation declares, and an argument to an operation that takes none is dropped.
      if (n == 4) arg = argument(c.words[3], info->arg);
      if (info->arg != platform::ArgKind::None && n != 4)
        bad(comp->type().name() + "." + op + " takes " + platform::toString(info->arg));
      std::string err = info->call(*comp, arg);
      if (!err.empty()) bad(err);
    } else if (name == "autopilot") {
      // The player's bike rides itself through the player's controls, as in `race`.
      platform::GameObject& bike = object(word(c, 1));
      // An Autopilot already on the bike is reused, so repeating the command changes its pace
      // instead of adding a second pilot. Without a pace word the current pace stays.
      auto* pilot = bike.getComponent<Autopilot>();
      if (!pilot) pilot = &bike.addComponent<Autopilot>();
      if (n == 3) {
        const double pace = number(c.words[2]);
        if (!(pace >= 0 && pace <= 1)) bad("the autopilot's pace is 0 to 1");
        pilot->pace = static_cast<float>(pace);
      }
    } else if (name == "press" || name == "hold" || name == "release") {
      platform::GameObject& o = object(word(c, 1));
      // A toggle is tried first and only for press. With hold or release, or when there is no
      // toggle, the object must have a button.
      if (auto* t = o.getComponent<platform::Toggle>(); t && name == "press") {
        if (!t->interactable || !t->isActiveAndEnabled())
          bad("\"" + o.path() + "\" cannot be switched now (hidden or not interactable)");
        t->click();
        return;
      }
      auto* b = o.getComponent<platform::Button>();
      if (!b) bad("\"" + o.path() + "\" is not a button or a toggle");
      // Checked before the input is sent, so a scenario cannot press what a player could not. The
      // same test applies to hold and release.
      if (!b->interactable || !b->isActiveAndEnabled())
        bad("\"" + o.path() + "\" cannot be pressed now (hidden or not interactable)");
      if (name == "press") b->tap();
      if (name == "hold") b->pointerDown();
      if (name == "release") b->pointerUp();
    } else if (name == "set") {
      setCommand(c);
    } else if (name == "expect") {
      std::string why;
      if (!holds(c, 1, c.words.size(), why))
        throw ExpectationFailed(file_ + ":" + std::to_string(line_) + ": expect failed: " + why);
    } else if (name == "wait-until") {
      waitUntil(c);
    } else if (name == "dump") {
      dump(c);
    } else if (name == "key") {
      auto key = platform::keyNamed(word(c, 2));
      if (!key) bad("unknown key \"" + word(c, 2) + "\"");
      auto& in = platform::Input::of(engine_);
      const std::string& how = word(c, 1);
      if (how == "down") {
        in.setKey(*key, true);
      } else if (how == "up") {
        in.setKey(*key, false);
      } else if (how == "tap") {
        // The frame between down and up lets the engine see the key held. Setting both without a
        // frame would leave no frame in which the key is down. The release is seen from the next
        // frame on.
        in.setKey(*key, true);
        frame();
        in.setKey(*key, false);
      } else {
        bad("key down|up|tap NAME");
      }
    } else if (name == "axis") {
      if (word(c, 1) != "Horizontal" && word(c, 1) != "Vertical")
        bad("axes are Horizontal and Vertical");
      auto& in = platform::Input::of(engine_);
      // An empty value withdraws the override, which is not the same as setting the axis to 0. A
      // number stays in force until another axis command replaces or releases it.
      if (word(c, 2) == "release")
        in.overrideAxis(word(c, 1), std::nullopt);
      else
        in.overrideAxis(word(c, 1), static_cast<float>(number(c.words[2], -1, 1, "an axis")));
    } else if (name == "device") {
      if (word(c, 1) != "memory") bad("device memory MB");
      // The upper limit makes the cast to int below fit.
      double mb = number(c.words[2], 0, INT32_MAX, "device memory (MB)");
      if (mb != std::floor(mb)) bad("device memory takes whole megabytes");
      platform::Device::of(engine_).setSystemMemorySize(static_cast<int>(mb));
    } else if (name == "ad") {
      adCommand(c);
    } else if (name == "tilt") {
      auto g = [&](size_t i) {
        return static_cast<float>(number(c.words[i], -kMaxTilt, kMaxTilt, "a tilt (g)"));
      };
      platform::Input::of(engine_).setAcceleration({g(1), g(2), g(3)});
    }
  }

  // Converts a word to the kind an operation declares, or ends the command with an error. Int is
  // strict: 3 passes, but 3.0 and 1e3 are JSON floats and are refused. Float takes both whole and
  // fractional numbers.
  platform::Value argument(const Token& t, platform::ArgKind kind) {
    json v = value(t);
    switch (kind) {
      case platform::ArgKind::None:
        return {};
      case platform::ArgKind::Int:
        if (!v.is_number_integer()) bad("expected a whole number argument");
        // JSON keeps a non-negative whole number as unsigned, so 9223372036854775808 parses well
        // but would turn negative as int64_t. It is refused before the conversion.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT64_MAX})
          bad(t.text + " is out of range for a whole number");
        return platform::Value(v.get<int64_t>());
      case platform::ArgKind::Float:
        if (!v.is_number()) bad("expected a number argument");
        return platform::Value(v.get<double>());
      case platform::ArgKind::Bool:
        if (!v.is_boolean()) bad("expected true or false");
        return platform::Value(v.get<bool>());
      case platform::ArgKind::String:
        // Anything that did not parse as a string is passed as it was typed, so 007 or true
        // reaches a text operation unchanged.
        return platform::Value(v.is_string() ? v.get<std::string>() : t.text);
    }
    return {};
  }

  // Stands in for the person watching the ads, and sets up the simulated network.
  void adCommand(const Command& c) {
    auto& network = platform::AdNetwork::of(engine_);
    const std::string& how = word(c, 1);
    const size_t n = c.words.size();
    if (how == "earn" && n == 2) {
      if (!network.earnReward()) bad("no rewarded video is showing, or it has earned its reward");
    } else if (how == "close" && n == 2) {
      if (!network.closeShowing()) bad("no ad is showing");
    } else if (how == "fill" && n == 4) {
      json v = value(c.words[3]);
      if (!v.is_boolean()) bad("ad fill KIND|UNIT true|false");
      // The name of an ad kind wins over a unit id, here and in the delay and subject forms. Any
      // other word is taken as a unit id and is not checked here.
      if (auto kind = platform::adKindNamed(word(c, 2)))
        network.setFill(*kind, v.get<bool>());
      else
        network.setFill(word(c, 2), v.get<bool>());
    } else if (how == "delay" && n == 4) {
      double s = number(c.words[3], 0, kMaxWait, "an ad load delay (s)");
      if (auto kind = platform::adKindNamed(word(c, 2)))
        network.setLoadDelay(*kind, s);
      else
        network.setLoadDelay(word(c, 2), s);
    } else {
      bad("ad earn | ad close | ad fill KIND|UNIT BOOL | ad delay KIND|UNIT S");
    }
  }

  // `ad ...` and `analytics ...` subjects. KIND|UNIT is banner, interstitial, rewarded or a unit
  // id.
  json serviceSubject(const std::vector<std::string>& w) {
    if (w[0] == "analytics") {
      auto& analytics = platform::Analytics::of(engine_);
      if (w.size() == 3 && w[1] == "count") return static_cast<int64_t>(analytics.count(w[2]));
      if (w.size() == 2 && w[1] == "events") return static_cast<int64_t>(analytics.events().size());
      bad("analytics subjects: analytics count NAME | analytics events");
    }
    auto& network = platform::AdNetwork::of(engine_);
    if (w.size() == 2 && (w[1] == "showing" || w[1] == "showing-unit")) {
      const platform::FullScreenAd* s = network.showing();
      // With no ad on screen the subject reads as an empty text, so a scenario can test for that
      // with == "".
      if (!s) return "";
      return w[1] == "showing" ? json(platform::toString(s->kind())) : json(s->unitId());
    }
    if (w.size() == 3) {
      const auto kind = platform::adKindNamed(w[2]);
      auto matches = [&](platform::AdKind k, const std::string& unit) {
        return kind ? k == *kind : unit == w[2];
      };
      if (w[1] == "requests" || w[1] == "shows" || w[1] == "hides") {
        // A kind adds up the calls of every unit of that kind, and a unit id counts that unit
        // alone. With two banner units requested 2 and 3 times, "ad requests banner" reads 5. No
        // match reads 0.
        int64_t sum = 0;
        for (const auto& u : network.calls())
          if (matches(u.kind, u.unitId))
            sum += w[1] == "requests" ? u.requests : w[1] == "shows" ? u.shows : u.hides;
        return sum;
      }
      if (w[1] == "loaded" || w[1] == "visible") {
        for (const platform::Ad* a : network.ads()) {
          if (!matches(a->kind(), a->unitId())) continue;
          if (w[1] == "loaded" && a->isLoaded()) return true;
          // Only banners can be visible in this sense. For other ads the cast gives null and they
          // are passed over, so they never make the result true.
          auto* b = dynamic_cast<const platform::BannerView*>(a);
          if (w[1] == "visible" && b && b->isVisible()) return true;
        }
        return false;
      }
    }
    bad("ad subjects: ad showing | ad showing-unit | ad requests|shows|hides|loaded|visible "
        "KIND|UNIT");
  }

  void storeCommand(const Command& c) {
    const std::string& sub = word(c, 1);
    auto& s = engine_.store();
    if (sub == "erase-all" && c.words.size() == 2) {
      s.eraseAll();
    } else if (sub == "set" && c.words.size() == 4) {
      const Token& v = c.words[3];
      json j = value(v);
      // The word's spelling picks the stored type: 5 is stored as an integer, while "5", 5.0 and
      // true are stored as texts.
      if (!v.quoted && j.is_number_integer()) {
        // Large unsigned values are tested first because converting them to int64_t could wrap
        // into the accepted range: 18446744073709551615 would become -1 and be stored.
        const bool huge = j.is_number_unsigned() && j.get<uint64_t>() > uint64_t{INT32_MAX};
        const int64_t x = huge ? 0 : j.get<int64_t>();
        if (huge || x < INT32_MIN || x > INT32_MAX) bad("store integers are 32-bit");
        s.setInt(word(c, 2), static_cast<int>(x));
      } else {
        s.setString(word(c, 2), v.text);
      }
    } else {
      bad("expected \"store set KEY VALUE\" or \"store erase-all\"");
    }
  }

  // A relative name is tried beside the scenario file first, so a scenario can bring its own
  // scene. If nothing is there, the name goes to the loader as written.
  void openFile(const std::string& file) {
    std::filesystem::path p = file;
    std::string chosen = file;
    std::error_code ec;  // a name the system cannot look up is simply not there
    if (p.is_relative() && std::filesystem::exists(scenarioDir_ / p, ec))
      chosen = (scenarioDir_ / p).string();
    engine_.scenes().replaceWith([&](platform::World& w) { loader_->load(w, chosen); });
  }

  // Steps whole frames until the chosen clock has moved by at least the given seconds, so it can
  // end a little past the target. Advancing by 0 runs no frame.
  void advance(double seconds, bool real) {
    if (seconds < 0) bad("cannot advance by a negative time");
    if (seconds > kMaxWait) bad(fmt::format("advance takes at most {} s", kMaxWait));
    auto& t = engine_.time();
    double start = real ? t.realtimeSinceStartup() : t.time();
    int guard = 0;
    // The small margin absorbs rounding in the summed steps. Ten steps of 0.1 add up to
    // 0.9999999999999999, which would otherwise cost an eleventh frame to reach 1.
    while ((real ? t.realtimeSinceStartup() : t.time()) + 1e-9 < start + seconds) {
      // Tested before every frame, because the game itself may stop time during the advance, and
      // the loop would then run on until the frame limit.
      if (!real && t.timeScale() <= 0) bad("game time is stopped (time scale 0); use advance-real");
      if (++guard > kFrameLimit) bad("advance ran too long");
      frame();
    }
  }

  // Splits Type.static at the first dot and returns the field, never null: an unknown type or name
  // ends the command with an error. No object is needed, unlike with member().
  const platform::StaticFieldInfo* staticMember(const std::string& dotted) {
    size_t dot = dotted.find('.');
    if (dot == std::string::npos) bad("expected Type.static, got \"" + dotted + "\"");
    const platform::TypeInfo* type = platform::TypeRegistry::instance().find(dotted.substr(0, dot));
    if (!type) bad("unknown component type \"" + dotted.substr(0, dot) + "\"");
    const platform::StaticFieldInfo* f = type->staticField(dotted.substr(dot + 1));
    if (!f) bad(type->name() + " has no static \"" + dotted.substr(dot + 1) + "\"");
    return f;
  }

  void setCommand(const Command& c) {
    if (word(c, 1) == "static") {
      const platform::StaticFieldInfo* f = staticMember(word(c, 2));
      platform::Value v;
      try {
        // The callback lets a value that names an object by path be resolved in the current world.
        v = content::jsonToValue(value(c.words[3]), f->shape, [this](const std::string& path) {
          return engine_.world().findPath(path);
        });
      } catch (const content::ConvertError& e) {
        bad(word(c, 2) + ": " + e.message);
      }
      std::string err = f->set(v);
      if (!err.empty()) bad(word(c, 2) + ": " + err);
      return;
    }
    const std::string& what = word(c, 2);
    if (what == "active") {
      json v = value(c.words[3]);
      if (!v.is_boolean()) bad("active is true or false");
      object(word(c, 1)).setActive(v.get<bool>());
      return;
    }
    auto [comp, fieldName] = member(word(c, 1), what);
    // A field declared by the component comes first. Only when there is no field called enabled
    // does the word mean the component's own switch, and subject() follows the same order, so set
    // and expect agree.
    const platform::FieldInfo* f = comp->type().field(fieldName);
    if (!f && fieldName == "enabled") {
      json v = value(c.words[3]);
      if (!v.is_boolean()) bad("enabled is true or false");
      comp->setEnabled(v.get<bool>());
      return;
    }
    if (!f) bad(comp->type().name() + " has no field \"" + fieldName + "\"");
    platform::Value v;
    try {
      v = content::jsonToValue(value(c.words[3]), f->shape, [this](const std::string& path) {
        return engine_.world().findPath(path);
      });
    } catch (const content::ConvertError& e) {
      bad(comp->type().name() + "." + fieldName + ": " + e.message);
    }
    std::string err = f->set(*comp, v);
    if (!err.empty()) bad(comp->type().name() + "." + fieldName + ": " + err);
  }

  // The value a subject (words [from, to) before the operator) reads now.
  json subject(const Command& c, size_t from, size_t to, const json& wanted) {
    std::vector<std::string> w;
    for (size_t i = from; i < to; ++i) w.push_back(c.words[i].text);
    auto& t = engine_.time();
    // Quoting the first word skips the session, store, ad and analytics readings, so an object
    // whose path is one of those words can still be reached. A null from the session means the
    // subject is not its own.
    if (!c.words[from].quoted)
      if (json v = session_.subject(w); !v.is_null()) return v;
    if (w.size() == 1) {
      if (w[0] == "scene") return engine_.scenes().currentName();
      if (w[0] == "time") return t.time();
      if (w[0] == "realtime") return t.realtimeSinceStartup();
      if (w[0] == "timescale") return t.timeScale();
      if (w[0] == "frame") return t.frameCount();
    }
    if (w.size() == 2 && w[0] == "store" && !c.words[from].quoted) {
      auto& s = engine_.store();
      for (const auto& e : s.entries())
        if (e.key == w[1]) return e.isInt ? json(e.intValue) : json(e.stringValue);
      // For a key that was never written, "expect store coins == 0" and "expect store name ==
      // \"\"" both hold. The store is searched by entry, so reading does not create the key.
      return wanted.is_string() ? json("") : json(0);  // absent keys read as 0 and ""
    }
    if (w.size() == 2 && w[0] == "log") return static_cast<int64_t>(log_.count(w[1]));
    if (w.size() >= 2 && (w[0] == "ad" || w[0] == "analytics") && !c.words[from].quoted)
      return serviceSubject(w);
    if (w.size() == 2 && w[0] == "static") {
      auto* f = staticMember(w[1]);
      return content::valueToJson(f->get(), f->shape);
    }
    // This is the form that answers false for a missing object. The active and activeSelf forms
    // below end with an error instead.
    if (w.size() == 2 && w[1] == "exists") return engine_.world().findPath(w[0]) != nullptr;
    if (w.size() == 2 && w[1] == "active") return object(w[0]).activeInHierarchy();
    if (w.size() == 2 && w[1] == "activeSelf") return object(w[0]).activeSelf();
    if (w.size() == 2) {
      auto [comp, fieldName] = member(w[0], w[1]);
      const platform::FieldInfo* f = comp->type().field(fieldName);
      if (!f && fieldName == "enabled") return comp->enabled();
      if (!f) bad(comp->type().name() + " has no field \"" + fieldName + "\"");
      return content::valueToJson(f->get(*comp), f->shape);
    }
    bad("unknown subject; see docs/scenarios.md");
  }

  // Allows a difference of 0.001 between numbers, and compares lists of equal length item by item
  // with the same rule: [1, 2] matches [1.0005, 2]. Lists of different length, texts and objects
  // must match exactly.
  static bool approx(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= 1e-3;
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
      for (size_t i = 0; i < a.size(); ++i)
        if (!approx(a[i], b[i])) return false;
      return true;
    }
    return a == b;
  }

  static bool equal(const json& a, const json& b) {
    // Comparing as doubles makes a whole number and a fraction with the same value equal, so 3
    // matches 3.0.
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    return a == b;
  }

  // Evaluates the words [from, to) as SUBJECT OP VALUE. False means the condition is not met, and
  // why then describes it, for example: store coins is 3, wanted == 5. A subject that cannot be
  // read throws ScenarioError instead, which ends a wait-until at once.
  bool holds(const Command& c, size_t from, size_t to, std::string& why) {
    size_t opAt = from;
    while (opAt < to && !isOp(c.words[opAt])) ++opAt;
    if (opAt == from || opAt + 1 >= to) bad("expected SUBJECT OP VALUE");
    const std::string& op = c.words[opAt].text;
    json wanted = value(c.words[opAt + 1]);
    json got = subject(c, from, opAt, wanted);
    bool ok;
    if (op == "==")
      ok = equal(got, wanted);
    else if (op == "!=")
      ok = !equal(got, wanted);
    else if (op == "~=")
      ok = approx(got, wanted);
    else {
      // Ordering needs numbers on both sides. A text here is an error in the scenario, not a
      // condition that is merely false.
      if (!got.is_number() || !wanted.is_number()) bad(op + " compares numbers");
      double a = got.get<double>(), b = wanted.get<double>();
      ok = op == "<" ? a < b : op == "<=" ? a <= b : op == ">" ? a > b : a >= b;
    }
    if (!ok) {
      std::string subjectText;
      for (size_t i = from; i < opAt; ++i) subjectText += (i > from ? " " : "") + c.words[i].text;
      why = subjectText + " is " + printed(got) + ", wanted " + op + " " + printed(wanted);
    }
    return ok;
  }

  // Tests the condition before each frame, so one that already holds takes no frame and a timeout
  // of 0 means a single test. Time is measured on the real clock, so the wait still ends when game
  // time is stopped.
  void waitUntil(const Command& c) {
    size_t end = c.words.size();
    double timeout = 60;
    // The last two words are a timeout only when the first of them is unquoted. They are cut off
    // before holds() sees the condition; without them the limit is 60 seconds.
    if (end >= 4 && c.words[end - 2].text == "timeout" && !c.words[end - 2].quoted) {
      timeout = number(c.words[end - 1], 0, kMaxWait, "a timeout (s)");
      end -= 2;
    }
    std::string why;
    double start = engine_.time().realtimeSinceStartup();
    while (!holds(c, 1, end, why)) {
      if (engine_.time().realtimeSinceStartup() - start >= timeout)
        throw ExpectationFailed(where() + ": timed out after " + json(timeout).dump() +
                                " s: " + why);
      frame();
    }
  }

  void dump(const Command& c) {
    const std::string& what = word(c, 1);
    json v;
    if (what == "store")
      v = dumpStore(engine_);
    else if (what == "log")
      v = dumpLog(log_);
    else if (what == "time")
      v = dumpTime(engine_);
    else if (what == "objects")
      v = dumpHierarchy(engine_);
    else if (what == "object" && c.words.size() == 3)
      v = dumpObject(object(word(c, 2)), true);
    else if (what == "ads")
      v = dumpAds(engine_);
    else if (what == "analytics")
      v = dumpAnalytics(engine_);
    else
      bad("dump store|log|time|objects|object PATH|ads|analytics");
    // Writes one line of JSON per dump, tagged with the scenario line, so a reader of the output
    // can tell several dumps apart.
    out_ << printed(json{{"line", line_}, {"dump", what}, {"value", v}}) << "\n";
  }

  std::string file_;
  std::filesystem::path scenarioDir_;
  RunOptions options_;
  std::ostream& out_;
  // Members are built in this order and destroyed in reverse. The log capture comes before the
  // engine, so it exists while the engine starts and outlives it. The session comes last, since it
  // is given this object as its host.
  platform::LogCapture log_;
  platform::Engine engine_;
  std::shared_ptr<content::SceneLoader> loader_;
  platform::SettingsStore::Snapshot snapshot_;
  int line_ = 0;
  SessionCommands session_{*this};
};

}  // namespace

// Works in two stages. Reading, parsing and building the runner come first, and a failure there
// needs no undo by this function. The run comes second, and by then the runner holds the snapshot.
// A successful run keeps its store writes.
int runScenarioFile(const std::filesystem::path& file, const RunOptions& options, std::ostream& out,
                    std::ostream& err) {
  // Every way a run can end badly prints one line and, once the run has begun, undoes its
  // store writes.
  const std::string name = file.string();
  // Returns the exit code for bad input, so a handler can print and leave in one statement.
  auto report = [&](const std::string& message) {
    err << platform::escapeControls(message) << "\n";
    return 2;
  };
  std::string text;
  try {
    if (std::string why = readScenarioText(file, text); !why.empty())
      return report(name + ":0: " + why);
  } catch (const std::exception& e) {
    return report(name + ":0: cannot read the scenario: " + e.what());
  }
  std::vector<Command> commands;
  // Declared outside the try blocks so that it is still alive in the handlers after the run, which
  // need its current line and its snapshot.
  std::unique_ptr<Runner> runner;
  try {
    content::registerAll();
    commands = parseScenario(text, name);
    runner = std::make_unique<Runner>(name, options, out);
  } catch (const ScenarioError& e) {
    // Scenario and content errors are printed with their own message, while other exceptions get a
    // file and line put in front. bad_alloc derives from std::exception, so its handler has to
    // stand before the general one.
    return report(e.what());
  } catch (const content::ContentError& e) {
    return report(e.what());
  } catch (const std::bad_alloc&) {
    return report(name + ":0: out of memory");
  } catch (const std::exception& e) {
    return report(name + ":0: " + e.what());
  }
  std::string failure;
  try {
    runner->run(commands);
    return 0;
  } catch (const ExpectationFailed& e) {
    err << platform::escapeControls(e.what()) << "\n";
    return 1;
  } catch (const ScenarioError& e) {
    failure = e.what();
  } catch (const content::ContentError& e) {
    failure = e.what();
  } catch (const std::bad_alloc&) {
    failure = runner->where() + ": out of memory";
  } catch (const std::exception& e) {
    failure = runner->where() + ": " + e.what();
  } catch (...) {
    failure = runner->where() + ": stopped by an unknown error";
  }
  // Reached only by the handlers that set failure. The message was built first, so the undo
  // happens in one place for all of them before the error is printed.
  runner->restoreStore();
  return report(failure);
}

}  // namespace sim
