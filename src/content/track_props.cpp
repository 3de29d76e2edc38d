/*
 * Turns a level's JSON list of props into game objects standing along the lap. Each entry is
 * checked key by key, its group is found or made, and then one object is made for each distance,
 * with the tag, trigger box, script and model of its kind. Poses come from the track, so the props
 * follow its bends and slopes. Models are shared between props through a cache that outlives the
 * level. The checks rely on `call.fail` not returning, because the code after them uses the values
 * they have just tested.
 */
#include "content/track_props.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "content/decorations.h"
#include "content/generator.h"
#include "content/model/prop_models.h"
#include "content/police_bike.h"
#include "content/scene_parts.h"
#include "content/track/track_geometry.h"
#include "platform/core/control_binding.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/trigger_binding.h"
#include "race/Bikespick.h"
#include "race/BoostPicker.h"
#include "race/Boostdeactivator.h"
#include "race/CashPicking.h"
#include "race/Chacemissed.h"
#include "race/CheckpointPicked.h"
#include "race/CheckpointPicked1.h"
#include "race/Coinspicking.h"
#include "race/RespawnPoint.h"
#include "race/fuelpick.h"
#include "shared/SceneNames.h"

namespace content {

using platform::GameObject;
using platform::Vec3;

namespace {

// The values index the `names` table in `Builder::make`, so a new kind must go in the same place
// in both, and also needs a word in `kinds()` and a case in the switch.
enum class Kind {
  checkpoint,
  speedgate,
  respawn,
  chancemissed,
  boost,
  boostcancel,
  coin,
  cash,
  fuel,
  bike,
  police,
  blimp,
  plane,
  spinner,
  gate,
  board,
  gun
};

// The words that a level file may use for "kind". The map is sorted by word, which makes the list
// in error messages alphabetical.
const std::map<std::string, Kind>& kinds() {
  static const std::map<std::string, Kind> k = {{"checkpoint", Kind::checkpoint},
                                                {"speedgate", Kind::speedgate},
                                                {"respawn", Kind::respawn},
                                                {"chancemissed", Kind::chancemissed},
                                                {"boost", Kind::boost},
                                                {"boostcancel", Kind::boostcancel},
                                                {"coin", Kind::coin},
                                                {"cash", Kind::cash},
                                                {"fuel", Kind::fuel},
                                                {"bike", Kind::bike},
                                                {"police", Kind::police},
                                                {"blimp", Kind::blimp},
                                                {"plane", Kind::plane},
                                                {"spinner", Kind::spinner},
                                                {"gate", Kind::gate},
                                                {"board", Kind::board},
                                                {"gun", Kind::gun}};
  return k;
}

std::string kindList() {
  std::string s;
  for (const auto& [name, kind] : kinds()) s += (s.empty() ? "" : ", ") + name;
  return s;
}

// The centre is an offset from the object, usually half the height, so that the box stands on the
// road: 4 m high with its centre at 2 covers 0 to 4 m.
void trigger(GameObject& o, Vec3 size, Vec3 centre) {
  auto& box = o.addComponent<platform::BoxCollider>();
  box.setSize(size);
  box.setCenter(centre);
  box.setIsTrigger(true);
}

// The model of a prop of one kind and size, made once and shared by every such prop.
platform::SharedMesh shared(const std::string& key, const std::function<platform::Mesh()>& make) {
  // The key must contain every value that `make` depends on. A known key returns the old mesh
  // without calling `make`, so a width left out of the key would give a wider road the narrow
  // model.
  static std::map<std::string, platform::SharedMesh> made;
  auto& m = made[key];
  if (!m) m = std::make_shared<const platform::Mesh>(make());
  return m;
}

void model(platform::World& w, GameObject& parent, const char* name, platform::SharedMesh mesh,
           const std::string& material) {
  drawnObject(w, parent, name, std::move(mesh), material);
}

// Holds references only, so it must not outlive the call that made it.
struct Builder {
  const GeneratorCall& call;
  GameObject& level;
  const TrackGeometry& track;

  // An existing group is reused by name, so several entries can fill one set. Hiding works one
  // way: one entry with "hidden" hides the whole group, and a later entry without it doesn't show
  // the group again.
  GameObject& group(const std::string& name, bool hidden) {
    platform::Transform* found = level.transform().find(name);
    GameObject* g = found ? &found->gameObject() : &call.world.createObject(name, &level);
    if (hidden) g->setActive(false);
    return *g;
  }

  // One prop at `pose`, named after its kind and number within its group.
  GameObject& make(Kind kind, GameObject& parent, const Pose& pose, float length, size_t n,
                   float across) {
    platform::World& w = call.world;
    const TrackStyle style = track.plan.style;
    const float span = pose.width + 3;  // the road and its kerbs
    // In the order of `Kind`. The decorations also get their builder's name from here, so these
    // words are more than labels.
    static const char* names[] = {"Checkpoint",  "SpeedGate", "Respawn", "ChanceMissed", "Boost",
                                  "BoostCancel", "Coin",      "Cash",    "Fuel",         "Bike",
                                  "Police",      "Blimp",     "Plane",   "Spinner",      "Gate",
                                  "Board",       "Gun"};
    GameObject& o = w.createObject(names[static_cast<int>(kind)] + std::to_string(n), &parent);
    place(o, pose.position, pose.rotation());
    switch (kind) {
      case Kind::checkpoint: {
        o.setTag(tags::CheckPoint);
        trigger(o, {span, 4, 2}, {0, 2, 0});
        o.addComponent<CheckpointPicked>();
        // The span is part of the key, so checkpoints on roads of equal width share one arch and
        // other widths get their own.
        model(w, o, "Model",
              shared("checkpoint" + std::to_string(span),
                     [&] { return props::checkpointArch(span); }),
              materialFor("checkpoint", style));
        break;
      }
      case Kind::speedgate:
        o.setTag(tags::sc);
        // The zone begins at the gate and runs on from it: with the default length of 80 the
        // centre lies at 40, so the box covers 0 to 80 m.
        trigger(o, {span, 4, length}, {0, 2, length / 2});
        o.addComponent<CheckpointPicked1>();
        model(w, o, "Line",
              shared("gate" + std::to_string(pose.width),
                     [&] { return props::speedGateLine(pose.width); }),
              materialFor("gate", style));
        break;
      case Kind::respawn:
        // The bike is put back here: on the road's centre, a little above it, facing the lap.
        o.setTag(tags::cp);
        // This replaces the position set by `place` above. The box centre is lower to match: 0.75
        // + 1.25 = 2 m above the road, as for the other zones across the road.
        o.transform().setPosition(pose.position + pose.up * 0.75f);
        trigger(o, {span, 4, 2}, {0, 1.25f, 0});
        o.addComponent<RespawnPoint>();
        break;
      case Kind::chancemissed:
        o.setTag(tags::mis);
        trigger(o, {span, 4, 2}, {0, 2, 0});
        o.addComponent<Chacemissed>();
        break;
      case Kind::boost:
        o.setTag(tags::boost);
        model(w, o, "Model", shared("boost", props::boostPad), materialFor("boost", style));
        trigger(o, {3, 2.5f, 3}, {0, 1.25f, 0});
        o.addComponent<BoostPicker>();
        break;
      case Kind::boostcancel: {
        // Ends a running boost before a bend: the zone shows the cancel object, which hides
        // itself again a few seconds later.
        o.setTag(tags::sc);
        // The outer object is the zone and stays active; only its child "Cancel" is switched. The
        // child starts hidden so that entering the zone has something to turn on, and the binding
        // names the tag that the entering object must have.
        trigger(o, {span, 4, 2}, {0, 2, 0});
        GameObject& cancel = w.createObject("Cancel", &o);
        cancel.setActive(false);
        cancel.addComponent<Boostdeactivator>();
        auto& zone = o.addComponent<platform::TriggerBinding>();
        zone.tag = tags::pcollider;
        zone.onEnter.push_back({cancel, "GameObject", "SetActive", platform::Value(true)});
        break;
      }
      case Kind::coin:
        o.setTag(tags::coin);
        model(w, o, "Model", shared("coin", props::coinDisc), materialFor("coin", style));
        trigger(o, {1.6f, 2, 1.6f}, {0, 1, 0});
        o.addComponent<Coinspicking>();
        break;
      case Kind::cash:
        o.setTag(tags::Cash);
        model(w, o, "Model", shared("cash", props::cashStack), materialFor("cash", style));
        trigger(o, {1.8f, 2, 1.8f}, {0, 1, 0});
        o.addComponent<CashPicking>();
        break;
      case Kind::fuel:
        // A can the whole road wide, so a careful rider never misses it.
        o.setTag(tags::fuel);
        model(w, o, "Model", shared("fuel", props::jerrycan), materialFor("fuel", style));
        trigger(o, {span, 4, 2}, {0, 2, 0});
        o.addComponent<fuelpick>();
        break;
      case Kind::bike:
        o.setTag(tags::bikes);
        model(w, o, "Model", shared("bike", props::bikeToken), materialFor("bikes", style));
        trigger(o, {3, 3, 3}, {0, 1.5f, 0});
        o.addComponent<Bikespick>();
        break;
      // The pose has already been moved sideways by `across`, so the offset takes that away again.
      // With a 10 m road and `across` -3, the goal is -7.5 m from the centre, the added offset is
      // -4.5, and -3 - 4.5 gives -7.5.
      case Kind::police:
        // Parked off the road on the side `across` points to (the right by default).
        o.transform().setPosition(
            pose.position +
            pose.right * ((across < 0 ? -1.0f : 1.0f) * (pose.width / 2 + 2.5f) - across));
        buildPoliceBike(w, o);
        break;
      case Kind::blimp:
      case Kind::plane:
      case Kind::spinner:
      case Kind::gate:
      case Kind::board:
      case Kind::gun: {
        // On the centre line; `across` only picks the side.
        o.transform().setPosition(pose.position - pose.right * across);
        std::string name = names[static_cast<int>(kind)];
        // Lowers the first letter, so "Blimp" reaches the decoration builder as "blimp", the
        // spelling used in level files.
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
        buildDecoration(w, o, name, across < 0 ? -1.0f : 1.0f, pose.width);
        break;
      }
    }
    return o;
  }

  // Checks one entry and makes its props. `at` is the entry's path in the level file, and each
  // error adds the key or index to it so that the message points at the exact value.
  void entry(const nlohmann::json& e, const std::string& at) {
    static const std::set<std::string> keys = {"kind",   "at",     "across", "set",
                                               "hidden", "length", "chain",  "$comment"};
    if (!e.is_object()) call.fail(at, "a prop is {\"kind\": ..., \"at\": [...]}");
    // Unknown keys are refused, so a misspelt option is reported instead of silently falling back
    // to its default. "$comment" is accepted and ignored.
    for (const auto& [key, value] : e.items())
      if (!keys.count(key)) call.fail(at + "/" + key, "unknown key \"" + key + "\"");
    if (!e.contains("kind") || !e["kind"].is_string())
      call.fail(at, "\"kind\" is one of " + kindList());
    auto kind = kinds().find(e["kind"].get<std::string>());
    if (kind == kinds().end())
      call.fail(at + "/kind", "\"kind\" is one of " + kindList() + ", not \"" +
                                  e["kind"].get<std::string>() + "\"");
    if (!e.contains("at") || !e["at"].is_array() || e["at"].empty())
      call.fail(at, "\"at\" lists distances along the lap in metres");
    // A missing key gives the fallback, but a key of the wrong type is an error.
    auto number = [&](const char* key, float fallback) {
      if (!e.contains(key)) return fallback;
      if (!e[key].is_number())
        call.fail(at + "/" + key, std::string("\"") + key + "\" is a number");
      return e[key].get<float>();
    };
    auto flag = [&](const char* key) {
      if (!e.contains(key)) return false;
      if (!e[key].is_boolean())
        call.fail(at + "/" + key, std::string("\"") + key + "\" is true or false");
      return e[key].get<bool>();
    };
    const float across = number("across", 0), length = number("length", 80);
    const bool chain = flag("chain"), hidden = flag("hidden");
    if (chain && kind->second != Kind::boost) call.fail(at + "/chain", "only boosts chain");
    // The negated range also refuses NaN. The length is checked for every kind, though only a
    // speed gate uses it.
    if (!(length >= 5 && length <= 500)) call.fail(at + "/length", "\"length\" is 5 to 500 m");
    // Keeps a prop's middle a metre inside the road's edge: a 10 m road allows 4 m either way.
    const float half = track.plan.roadWidth / 2 - 1;
    if (std::fabs(across) > half)
      call.fail(at + "/across", "\"across\" keeps the prop on the road: at most " +
                                    std::to_string(static_cast<int>(half)) + " m either way");
    std::string setName = "Props";
    if (e.contains("set")) {
      if (!e["set"].is_string() || e["set"].get<std::string>().empty())
        call.fail(at + "/set", "\"set\" is a group name");
      setName = e["set"].get<std::string>();
    }
    GameObject& parent = group(setName, hidden);
    // Numbering continues from what the group already holds: with three children there, the next
    // props are 3, 4 and so on. It is read before the loop because each new prop raises the count.
    const size_t first = parent.transform().childCount();
    GameObject* previous = nullptr;
    for (size_t i = 0; i < e["at"].size(); ++i) {
      const auto& d = e["at"][i];
      const std::string where = at + "/at/" + std::to_string(i);
      if (!d.is_number()) call.fail(where, "a distance is a number of metres");
      const float distance = d.get<float>();
      // The lap's full length is left out because it is the start line again, which is distance 0.
      if (!(distance >= 0 && distance < track.lapLength()))
        call.fail(where, "a distance lies on the lap, 0 to " +
                             std::to_string(static_cast<int>(track.lapLength())) + " m");
      GameObject& o = make(kind->second, parent, track.poseAt(distance).shifted(across), length,
                           first + i, across);
      // A chain shows each pickup once the boost of the one before it has ended.
      if (chain && previous) {
        // Only boosts get this far with "chain", so the component is there. With distances 600,
        // 1800 and 2500 the first boost stays visible, the second is hidden and linked from the
        // first, and the third is hidden and linked from the second.
        previous->getComponent<BoostPicker>()->nextBoost = o;
        o.setActive(false);
      }
      previous = &o;
    }
  }
};

}  // namespace

// Entries are built in file order, which decides both the numbering within a group and which entry
// makes a group first.
void buildTrackProps(const GeneratorCall& call, GameObject& level, const TrackGeometry& track,
                     const nlohmann::json& props, const std::string& member) {
  if (!props.is_array()) call.fail(member, "\"props\" lists the level's props");
  Builder b{call, level, track};
  for (size_t i = 0; i < props.size(); ++i) b.entry(props[i], member + "/" + std::to_string(i));
}

}  // namespace content
