/*
 * Turns parts of a running engine into JSON values: the store, objects with their components, the
 * clock, the captured log, ads and analytics. Each dump builds a value of its own, which does not
 * follow the engine afterwards. Game objects come in two forms: dumpObject gives one object in
 * detail and can nest its whole subtree, while dumpHierarchy gives a flat list of paths for the
 * whole world. Containers are started explicitly as array or object, so an empty one comes out as
 * [] or {} and not as null.
 */
#include "app/sim/state_dump.h"

#include "content/value_json.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/ad_network.h"
#include "platform/services/analytics.h"
#include "platform/store/settings_store.h"

namespace sim {

using nlohmann::json;

// Integers stay numbers and the rest become strings, so a stored 5 and a stored "5" can be told
// apart.
json dumpStore(platform::Engine& engine) {
  json out = json::object();
  for (const auto& e : engine.store().entries())
    out[e.key] = e.isInt ? json(e.intValue) : json(e.stringValue);
  return out;
}

// The fields come from the component type's own field list, so a field added there appears here
// without a change. The shape goes along to tell valueToJson how to write the value.
json dumpComponent(const platform::Component& c) {
  json fields = json::object();
  for (const auto& f : c.type().fields()) fields[f.name] = content::valueToJson(f.get(c), f.shape);
  return {{"type", c.type().name()}, {"enabled", c.enabled()}, {"fields", fields}};
}

// With withChildren the full dump of every descendant is nested under "children"; without it that
// list holds only the names of the direct children.
json dumpObject(const platform::GameObject& o, bool withChildren) {
  const auto& t = o.transform();
  // Goes through platform::Value so that vectors are written by the same converter as component
  // fields.
  auto v3 = [](platform::Vec3 v) { return content::valueToJson(platform::Value(v)); };
  json comps = json::array();
  for (const auto& c : o.components()) comps.push_back(dumpComponent(*c));
  json out = {{"path", o.path()},
              {"tag", o.tag()},
              {"layer", o.layer()},
              {"activeSelf", o.activeSelf()},
              {"active", o.activeInHierarchy()},
              {"position", v3(t.position())},
              {"rotation", v3(t.eulerAngles())},
              {"components", comps}};
  json children = json::array();
  for (const auto* child : t.children())
    children.push_back(withChildren ? dumpObject(child->gameObject(), true)
                                    : json(child->gameObject().name()));
  out["children"] = children;
  return out;
}

namespace {
// Lists a parent before its children, depth first. The nesting shows only in the paths.
void walk(const platform::GameObject& o, json& out) {
  out.push_back({{"path", o.path()}, {"active", o.activeInHierarchy()}});
  for (const auto* c : o.transform().children()) walk(c->gameObject(), out);
}
}  // namespace

json dumpHierarchy(platform::Engine& engine) {
  json out = json::array();
  for (const auto* r : engine.world().roots()) walk(*r, out);
  return out;
}

json dumpTime(platform::Engine& engine) {
  auto& t = engine.time();
  return {{"time", t.time()},
          {"realtime", t.realtimeSinceStartup()},
          {"timeSinceLevelLoad", t.timeSinceLevelLoad()},
          {"timeScale", t.timeScale()},
          {"frame", t.frameCount()},
          {"scene", engine.scenes().currentName()}};
}

json dumpLog(const platform::LogCapture& log) {
  json out = json::array();
  for (const auto& l : log.lines())
    out.push_back({{"level", platform::toString(l.level)}, {"text", l.text}});
  return out;
}

// "calls" holds the request, show and hide counts per entry, "ads" the state of the ad objects the
// network lists now.
json dumpAds(platform::Engine& engine) {
  auto& network = platform::AdNetwork::of(engine);
  json calls = json::array();
  for (const auto& c : network.calls())
    calls.push_back({{"unit", c.unitId},
                     {"kind", platform::toString(c.kind)},
                     {"requests", c.requests},
                     {"shows", c.shows},
                     {"hides", c.hides}});
  json ads = json::array();
  for (const platform::Ad* a : network.ads()) {
    json ad = {{"unit", a->unitId()},
               {"kind", platform::toString(a->kind())},
               {"loaded", a->isLoaded()},
               {"loading", a->isLoading()}};
    // The fields above are common to all ads. Banners add visibility, size and position,
    // full-screen ads whether they are showing; another kind would keep just the common ones.
    if (auto* b = dynamic_cast<const platform::BannerView*>(a)) {
      ad["visible"] = b->isVisible();
      // Two numbers in braces become a JSON array, [width, height]; pairs that start with a
      // string, as above, become an object.
      ad["size"] = {b->size().width, b->size().height};
      ad["position"] = platform::toString(b->position());
    } else if (auto* f = dynamic_cast<const platform::FullScreenAd*>(a)) {
      ad["showing"] = f->isShowing();
    }
    ads.push_back(ad);
  }
  const platform::FullScreenAd* showing = network.showing();
  return {{"showing", showing ? json(showing->unitId()) : json(nullptr)},
          {"calls", calls},
          {"ads", ads}};
}

json dumpAnalytics(platform::Engine& engine) {
  auto& analytics = platform::Analytics::of(engine);
  const auto file = analytics.filePath();
  // By default nlohmann's dump throws on invalid UTF-8. The replace handler writes U+FFFD instead,
  // and parsing that text again gives a value that later dumps accept.
  json events = json::array();
  // A game may log any bytes; the dump stays valid JSON.
  for (const auto& e : analytics.events())
    events.push_back(json::parse(json(e).dump(-1, ' ', false, json::error_handler_t::replace)));
  // An empty path is written as null.
  return {{"events", events},
          {"collection", analytics.collectionEnabled()},
          {"file", file.empty() ? json(nullptr) : json(file.string())}};
}

}  // namespace sim
