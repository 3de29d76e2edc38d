/*
 * Reads the controls file into a checked control map. The reader walks the JSON from the root down
 * to actions and then to their inputs, passing along a JSON pointer so that an error names the
 * exact spot. Reading stops at the first error, so a caller gets either a complete map or none.
 * Thresholds flow downwards: the file's value is the default for each action, which may replace it
 * for its own gamepad inputs. Checks that need the whole list, such as repeated names, run in the
 * root step.
 */
#include "content/controls_file.h"

#include <algorithm>
#include <set>

#include "content/json_document.h"

namespace content {

namespace {

using nlohmann::json;
using Ptr = json::json_pointer;
using platform::ControlAction;
using platform::ControlSource;

const char* const kPadHelp =
    "a button (\"a\", \"start\", \"dpad up\", \"left shoulder\", ...) or an axis with its "
    "direction (\"left x-\", \"left y+\", \"right trigger\", ...)";

class Reader {
 public:
  // Keeps a reference, so the document must outlive the reader.
  explicit Reader(const JsonDocument& doc) : doc_(doc) {}

  platform::ControlMapConfig read() {
    const json& root = doc_.root();
    if (!root.is_object()) doc_.fail(Ptr(), "the controls file is an object with \"actions\"");
    for (const auto& [k, v] : root.items())
      if (k != "threshold" && k != "tilt" && k != "actions")
        doc_.fail(Ptr("/" + k), "unknown key \"" + k + "\"");
    float threshold = 0.5f;
    // Stays at 0.5 when the file gives none.
    if (root.contains("threshold")) threshold = fraction(root["threshold"], Ptr("/threshold"));

    platform::ControlMapConfig out;
    if (root.contains("tilt")) out.tilt = tilt(root["tilt"], Ptr("/tilt"));
    const json& actions = root.contains("actions") ? root["actions"] : json();
    if (!actions.is_array() || actions.empty())
      doc_.fail(Ptr("/actions"), "\"actions\" must list the controls");
    std::set<std::string> names;
    for (size_t i = 0; i < actions.size(); ++i) {
      ControlAction a = action(actions[i], Ptr("/actions") / i, threshold);
      // The insert fails for a name already seen, so the error lands on the second of the two
      // actions.
      if (!names.insert(a.name).second)
        doc_.fail(Ptr("/actions") / i / "name", "action \"" + a.name + "\" is listed twice");
      out.actions.push_back(std::move(a));
    }
    // Runs after all actions are read, because tilt settings have an effect only through an action
    // with a nonzero tilt. An action that writes "tilt": 0 does not count.
    if (out.tilt && std::none_of(out.actions.begin(), out.actions.end(),
                                 [](const ControlAction& a) { return a.tilt != 0; }))
      doc_.fail(Ptr("/tilt"), "\"tilt\" is set but no action steers by tilt");
    return out;
  }

 private:
  // Marked noreturn so that the compiler knows the code after a failed check is not reached, for
  // instance when key dereferences its lookup result.
  [[noreturn]] void fail(const Ptr& at, const std::string& message) { doc_.fail(at, message); }

  // Zero is refused and 1 is accepted. The comparison uses the double, before the value is
  // narrowed to float.
  float fraction(const json& v, const Ptr& at) {
    if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 1)
      fail(at, "a threshold is a number above 0 and at most 1");
    return v.get<float>();
  }

  // Fields left out keep the defaults of TiltMode, except "setting", which has no usable default
  // and is checked after the loop.
  platform::TiltMode tilt(const json& v, const Ptr& at) {
    if (!v.is_object()) fail(at, "\"tilt\" is {\"setting\": ..., \"value\": ..., \"range\": ...}");
    platform::TiltMode t;
    for (const auto& [k, x] : v.items()) {
      if (k == "setting") {
        if (!x.is_string() || x.get<std::string>().empty())
          fail(at / k, "\"setting\" names the stored setting that chooses tilt");
        t.setting = x.get<std::string>();
      } else if (k == "value") {
        if (!x.is_number_integer()) fail(at / k, "\"value\" is a whole number");
        t.value = x.get<int>();
      } else if (k == "range") {
        if (!x.is_number() || x.get<double>() <= 0 || x.get<double>() > 2)
          fail(at / k, "\"range\" is the tilt in g of a full push, above 0 and at most 2");
        t.range = x.get<float>();
      } else if (k == "deadZone") {
        // A dead zone of 0 is allowed, but 1 is not, as it would swallow the full range.
        if (!x.is_number() || x.get<double>() < 0 || x.get<double>() >= 1)
          fail(at / k, "\"deadZone\" is a fraction from 0 up to (not including) 1");
        t.deadZone = x.get<float>();
      } else {
        fail(at / k, "unknown tilt key \"" + k + "\"");
      }
    }
    if (t.setting.empty()) fail(at, "\"tilt\" needs \"setting\"");
    return t;
  }

  // Reads one action. The order matters: the target settles the kind, "tap" may change it, and the
  // tilt check then depends on the result. The threshold is a by-value copy, so an override ends
  // with this action.
  ControlAction action(const json& v, const Ptr& at, float threshold) {
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string() ||
        v["name"].get<std::string>().empty())
      fail(at, "an action is an object with a \"name\"");
    ControlAction a;
    a.name = v["name"].get<std::string>();
    const std::string what = "action \"" + a.name + "\": ";
    static const std::set<std::string> kKeys = {"name", "button", "buttons",   "key", "tap",
                                                "keys", "pad",    "threshold", "tilt"};
    for (const auto& [k, x] : v.items())
      if (!kKeys.count(k)) fail(at / k, what + "unknown key \"" + k + "\"");
    // Counts the targets present. None gives 0 and a mix such as "button" with "key" gives 2, and
    // both are refused, so the branches below can treat their cases as exclusive.
    const int targets = static_cast<int>(v.contains("button")) +
                        static_cast<int>(v.contains("buttons")) +
                        static_cast<int>(v.contains("key"));
    if (targets != 1)
      fail(at, what + "needs exactly one of \"button\", \"buttons\" (object paths) or \"key\"");

    if (v.contains("button")) {
      a.buttons.push_back(path(v["button"], at / "button", what));
    } else if (v.contains("buttons")) {
      const json& list = v["buttons"];
      if (!list.is_array() || list.empty()) fail(at / "buttons", what + "\"buttons\" lists paths");
      for (size_t i = 0; i < list.size(); ++i)
        a.buttons.push_back(path(list[i], at / "buttons" / i, what));
    } else {
      a.kind = ControlAction::Kind::Key;
      a.key = key(v["key"], at / "key", what);
    }
    if (v.contains("tap")) {
      if (!v["tap"].is_boolean()) fail(at / "tap", what + "\"tap\" is true or false");
      // Writing "tap": false is the same as leaving it out, and is therefore accepted for a key as
      // well.
      if (v["tap"].get<bool>()) {
        if (a.kind == ControlAction::Kind::Key)
          fail(at / "tap", what + "a key is held, not tapped");
        a.kind = ControlAction::Kind::Tap;
      }
    }
    // Must come before the "pad" list is read, since each gamepad input takes its threshold from
    // this variable. With 0.5 for the file and 0.3 here, this action's inputs get 0.3 and the next
    // action starts from 0.5 again.
    if (v.contains("threshold")) threshold = fraction(v["threshold"], at / "threshold");
    if (v.contains("tilt")) {
      const json& t = v["tilt"];
      if (!t.is_number() || t.get<double>() < -1 || t.get<double>() > 1)
        fail(at / "tilt", what + "\"tilt\" is a number from -1 to 1");
      // Refuses tilt for taps and for keys, whatever the number, even 0.
      if (a.kind != ControlAction::Kind::Hold)
        fail(at / "tilt", what + "only a held button steers by tilt");
      a.tilt = t.get<float>();
    }

    if (v.contains("keys")) {
      const json& list = v["keys"];
      if (!list.is_array()) fail(at / "keys", what + "\"keys\" lists key names");
      for (size_t i = 0; i < list.size(); ++i) {
        ControlSource s;
        // Keyboard sources are not given a threshold; that setting is passed to gamepad inputs
        // only.
        s.kind = ControlSource::Kind::Key;
        s.key = key(list[i], at / "keys" / i, what);
        a.sources.push_back(s);
      }
    }
    if (v.contains("pad")) {
      const json& list = v["pad"];
      if (!list.is_array()) fail(at / "pad", what + "\"pad\" lists gamepad inputs");
      for (size_t i = 0; i < list.size(); ++i)
        a.sources.push_back(pad(list[i], at / "pad" / i, what, threshold));
    }
    // Catches empty lists as well as absent ones. Tilt alone is not enough: an action needs at
    // least one key or gamepad input.
    if (a.sources.empty()) fail(at, what + "no \"keys\" or \"pad\" input holds it");
    return a;
  }

  // Requires a leading slash and at least one character after it, so "/" alone is refused.
  std::string path(const json& v, const Ptr& at, const std::string& what) {
    if (!v.is_string() || v.get<std::string>().size() < 2 || v.get<std::string>()[0] != '/')
      fail(at, what + "a button is an object path such as \"/Canvas/gameplay/Boost\"");
    return v.get<std::string>();
  }

  // Serves both the key an action presses and the keys that trigger it, so the same names work in
  // both places.
  platform::Key key(const json& v, const Ptr& at, const std::string& what) {
    if (!v.is_string()) fail(at, what + "a key is a name such as \"up\" or \"left shift\"");
    std::optional<platform::Key> k = platform::keyNamed(v.get<std::string>());
    if (!k) fail(at, what + "unknown key \"" + v.get<std::string>() + "\"");
    return *k;
  }

  // Resolves a gamepad name, trying buttons first and axes second. For "left x-" the sign is cut
  // off, giving axis "left x" with direction -1.
  ControlSource pad(const json& v, const Ptr& at, const std::string& what, float threshold) {
    if (!v.is_string()) fail(at, what + "a gamepad input is " + kPadHelp);
    const std::string name = v.get<std::string>();
    ControlSource s;
    s.threshold = threshold;
    // The full name is looked up before any sign is removed, and a button returns here, so the
    // direction rules below apply to axes alone.
    if (auto b = platform::padButtonNamed(name)) {
      s.kind = ControlSource::Kind::PadButton;
      s.button = *b;
      return s;
    }
    s.kind = ControlSource::Kind::PadAxis;
    std::string axis = name;
    if (!axis.empty() && (axis.back() == '+' || axis.back() == '-')) {
      s.direction = axis.back() == '+' ? 1 : -1;
      axis.pop_back();
    }
    auto a = platform::padAxisNamed(axis);
    if (!a) fail(at, what + "unknown gamepad input \"" + name + "\": use " + kPadHelp);
    const bool trigger =
        *a == platform::PadAxis::LeftTrigger || *a == platform::PadAxis::RightTrigger;
    // A trigger may be written bare or with a plus, but a minus is refused.
    if (trigger && s.direction < 0)
      fail(at, what + "a trigger only pushes one way: \"" + axis + "\"");
    // An unchanged name means no sign was given. A stick moves both ways, so the half that counts
    // has to be stated.
    if (!trigger && axis == name)
      fail(at, what + "a stick axis needs its direction: \"" + name + "+\" or \"" + name + "-\"");
    s.axis = *a;
    return s;
  }

  const JsonDocument& doc_;
};

}  // namespace

platform::ControlMapConfig loadControls(const std::filesystem::path& file,
                                        const std::string& shownName) {
  // The document stays alive in this function for as long as the reader uses it.
  JsonDocument doc = JsonDocument::load(file, shownName);
  return Reader(doc).read();
}

// The short name is what error messages show in place of the full path.
platform::ControlMapConfig loadControls(const std::filesystem::path& contentRoot) {
  return loadControls(contentRoot / "controls.json", "controls.json");
}

}  // namespace content
