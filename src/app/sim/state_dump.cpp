#include "app/sim/state_dump.h"

#include "content/value_json.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace sim {

using nlohmann::json;

json dumpStore(platform::Engine& engine) {
  json out = json::object();
  for (const auto& e : engine.store().entries())
    out[e.key] = e.isInt ? json(e.intValue) : json(e.stringValue);
  return out;
}

json dumpComponent(const platform::Component& c) {
  json fields = json::object();
  for (const auto& f : c.type().fields()) fields[f.name] = content::valueToJson(f.get(c), f.shape);
  return {{"type", c.type().name()}, {"enabled", c.enabled()}, {"fields", fields}};
}

json dumpObject(const platform::GameObject& o, bool withChildren) {
  const auto& t = o.transform();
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

}  // namespace sim
