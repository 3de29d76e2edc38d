/*
 * Keeps a character's parameters in a flat list and its IK goals in a fixed array, and on each
 * late frame puts bones back in their bind pose before calling the IK listeners. Setters by name
 * go through writable, which may add a parameter, and getters through readable, which does not.
 * The overloads by id try a direct match first and fall back to the name. The id table is shared
 * by all Animators, while the set of warnings already given belongs to each one.
 */
#include "platform/anim/animator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/anim/animator_ik_listener.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {

namespace {
const char* kindName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// Compares against kindName, so reading and writing the text form share one spelling of each kind.
std::optional<AnimatorParameterType> kindNamed(std::string_view s) {
  for (auto t : {AnimatorParameterType::Float, AnimatorParameterType::Int,
                 AnimatorParameterType::Bool, AnimatorParameterType::Trigger})
    if (s == kindName(t)) return t;
  return std::nullopt;
}

template <class N>
bool parseNumber(std::string_view s, N& out) {
  // The whole text must be used up. As an int, "12" passes, but "12x" and "1.5" fail because
  // parsing stops before the end.
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
  return err == std::errc() && end == s.data() + s.size();
}

// A NaN weight (a bad division upstream) counts as no weight.
float weight(float w) {
  // NaN is tested first because every ordered comparison with it is false, so a clamp built on
  // comparisons could let it through.
  return std::isnan(w) ? 0.0f : mathf::clamp01(w);
}

bool parseBool(std::string_view s, bool& out) {
  if (s != "true" && s != "false") return false;
  out = s == "true";
  return true;
}

// Every name given an id in this run, by id.
std::map<int, std::string>& idNames() {
  // Entries are not erased, and a map keeps its nodes in place as it grows, so the pointers nameOf
  // returns stay valid when more names are added.
  static std::map<int, std::string> names;
  return names;
}
}  // namespace

void Animator::reflect(TypeBuilder<Animator>& t) {
  t.field("speed", &Animator::speed)
      .field("ikLayers", &Animator::ikLayers)
      .field("bones", &Animator::bones)
      .property("parameters", &Animator::parameters, &Animator::setParameters)
      .op("setTrigger", &Animator::setTriggerOp)
      .op("resetTrigger", &Animator::resetTriggerOp);
}

// ---- parameters ------------------------------------------------------------------------------

const Animator::Param* Animator::find(std::string_view name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

bool Animator::hasParameter(std::string_view name) const {
  return find(name) != nullptr;
}

std::optional<AnimatorParameterType> Animator::parameterType(std::string_view name) const {
  const Param* p = find(name);
  return p ? std::optional(p->type) : std::nullopt;
}

int Animator::parameterId(std::string_view name) {
  // FNV-1a: the same id for a name in every run.
  uint32_t h = 2166136261u;
  // Each byte is mixed in by xor and then multiplied, wrapping at 32 bits. An empty name leaves
  // the start value 2166136261, which becomes the int -2128831035, so ids can be negative.
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  int id = static_cast<int>(h);
  // 0 is reserved for "no id", so a name that hashes to 0 takes 1 instead.
  if (id == 0) id = 1;
  // The first name to claim an id keeps it. Asking again for that name finds its own entry and
  // returns the same id; a different name with the same hash gets 0 and can then be reached by
  // name only.
  auto [it, added] = idNames().try_emplace(id, name);
  if (!added && it->second != name) {
    log::error("animator parameter ids of \"{}\" and \"{}\" clash", it->second, name);
    return 0;
  }
  return id;
}

const std::string* Animator::nameOf(int id) const {
  auto it = idNames().find(id);
  if (it != idNames().end()) return &it->second;
  // The "#" marks id entries in a set that also holds parameter names. insert reports true only
  // the first time, which limits the warning to one per id.
  if (warned_.insert("#" + std::to_string(id)).second)
    log::warn("animator on \"{}\": no parameter has the id {}", gameObject().path(), id);
  return nullptr;
}

Animator::Param* Animator::find(int id) {
  // Parameters whose names lost an id clash all carry 0, so matching on 0 could return the wrong
  // one.
  if (id == 0) return nullptr;
  for (Param& p : params_)
    if (p.id == id) return &p;
  return nullptr;
}

const Animator::Param* Animator::find(int id) const {
  if (id == 0) return nullptr;
  for (const Param& p : params_)
    if (p.id == id) return &p;
  return nullptr;
}

// A parameter of the right kind is found by its id; anything else goes the way of its name.
void Animator::setFloat(int id, float v) {
  // The fallback by name is what adds a parameter this Animator lacks or warns about a kind clash,
  // so setting by id behaves the same as setting by name.
  if (Param* p = find(id); p && p->type == AnimatorParameterType::Float)
    p->f = v;
  else if (const std::string* n = nameOf(id))
    setFloat(*n, v);
}
float Animator::getFloat(int id) const {
  if (const Param* p = find(id); p && p->type == AnimatorParameterType::Float) return p->f;
  const std::string* n = nameOf(id);
  return n ? getFloat(*n) : 0.0f;
}
void Animator::setInteger(int id, int v) {
  if (Param* p = find(id); p && p->type == AnimatorParameterType::Int)
    p->i = v;
  else if (const std::string* n = nameOf(id))
    setInteger(*n, v);
}
int Animator::getInteger(int id) const {
  if (const Param* p = find(id); p && p->type == AnimatorParameterType::Int) return p->i;
  const std::string* n = nameOf(id);
  return n ? getInteger(*n) : 0;
}
void Animator::setBool(int id, bool v) {
  if (Param* p = find(id); p && p->type == AnimatorParameterType::Bool)
    p->b = v;
  else if (const std::string* n = nameOf(id))
    setBool(*n, v);
}
bool Animator::getBool(int id) const {
  // Triggers are accepted here too, matching what the overload by name allows through readable.
  if (const Param* p = find(id);
      p && (p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger))
    return p->b;
  const std::string* n = nameOf(id);
  return n && getBool(*n);
}

void Animator::addParameter(std::string_view name, AnimatorParameterType type) {
  // A name already present under another kind is left alone without a warning, unlike in the
  // setters.
  if (!find(name)) params_.push_back({std::string(name), type, parameterId(name)});
}

void Animator::warnClash(std::string_view name, AnimatorParameterType asked) const {
  // The name must exist, since the result of find is dereferenced; both callers have checked that.
  // The set is keyed by name alone, so a second clash on the same name stays quiet even if another
  // kind is asked for.
  if (warned_.insert(std::string(name)).second)
    log::warn("animator on \"{}\": parameter \"{}\" is a {}, not a {}", gameObject().path(), name,
              kindName(find(name)->type), kindName(asked));
}

// The result points into params_, and adding a parameter can move that storage, so use the pointer
// at once and do not keep it.
Animator::Param* Animator::writable(std::string_view name, AnimatorParameterType type) {
  if (const Param* p = find(name)) {
    if (p->type == type) return const_cast<Param*>(p);
    warnClash(name, type);
    return nullptr;
  }
  log::debug("animator on \"{}\": new {} parameter \"{}\"", gameObject().path(), kindName(type),
             name);
  params_.push_back({std::string(name), type, parameterId(name)});
  return &params_.back();
}

const Animator::Param* Animator::readable(std::string_view name, AnimatorParameterType type,
                                          AnimatorParameterType alsoOk) const {
  // Null stands for both a missing parameter and a clash, and the getters turn it into 0 or false.
  // Callers that accept a single kind pass it twice.
  const Param* p = find(name);
  if (!p) return nullptr;
  if (p->type == type || p->type == alsoOk) return p;
  warnClash(name, type);
  return nullptr;
}

void Animator::setFloat(std::string_view name, float v) {
  if (Param* p = writable(name, AnimatorParameterType::Float)) p->f = v;
}
float Animator::getFloat(std::string_view name) const {
  const Param* p = readable(name, AnimatorParameterType::Float, AnimatorParameterType::Float);
  return p ? p->f : 0.0f;
}

void Animator::setInteger(std::string_view name, int v) {
  if (Param* p = writable(name, AnimatorParameterType::Int)) p->i = v;
}
int Animator::getInteger(std::string_view name) const {
  const Param* p = readable(name, AnimatorParameterType::Int, AnimatorParameterType::Int);
  return p ? p->i : 0;
}

void Animator::setBool(std::string_view name, bool v) {
  if (Param* p = writable(name, AnimatorParameterType::Bool)) p->b = v;
}
bool Animator::getBool(std::string_view name) const {
  const Param* p = readable(name, AnimatorParameterType::Bool, AnimatorParameterType::Trigger);
  return p && p->b;
}

void Animator::setTrigger(std::string_view name) {
  if (Param* p = writable(name, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::resetTrigger(std::string_view name) {
  if (Param* p = writable(name, AnimatorParameterType::Trigger)) p->b = false;
}
bool Animator::isTriggerSet(std::string_view name) const {
  const Param* p = readable(name, AnimatorParameterType::Trigger, AnimatorParameterType::Trigger);
  return p && p->b;
}
bool Animator::consumeTrigger(std::string_view name) {
  const Param* found = find(name);
  // For a missing name or another kind, isTriggerSet returns false and gives the clash warning
  // where one is due.
  if (!found || found->type != AnimatorParameterType::Trigger) return isTriggerSet(name);
  Param* p = const_cast<Param*>(found);
  // Reads the old value and clears it in one step, so of two consumers after one setTrigger only
  // the first gets true.
  return std::exchange(p->b, false);
}

std::vector<std::string> Animator::parameters() const {
  std::vector<std::string> out;
  for (const Param& p : params_) {
    std::string value;
    switch (p.type) {
      case AnimatorParameterType::Float:
        // The plain format gives the shortest text that reads back as the same float, so 0.1f is
        // written as 0.1.
        value = fmt::format("{}", p.f);
        break;
      case AnimatorParameterType::Int:
        value = std::to_string(p.i);
        break;
      case AnimatorParameterType::Bool:
      case AnimatorParameterType::Trigger:
        value = p.b ? "true" : "false";
        break;
    }
    out.push_back(p.name + ":" + kindName(p.type) + "=" + value);
  }
  return out;
}

void Animator::setParameters(std::vector<std::string> entries) {
  params_.clear();
  // Forgetting past warnings lets clashes with the new set be reported again.
  warned_.clear();
  for (const std::string& e : entries) {
    std::string_view s = e;
    // For "speed:float=1.5" the colon is at 5 and the equals sign at 11, so the kind is the 5
    // characters from 6, "float", and the value is "1.5". Without a colon the kind is empty and
    // the entry is refused.
    size_t colon = s.find(':');
    size_t eq = s.find('=', colon == std::string_view::npos ? 0 : colon);
    std::string_view name = s.substr(0, colon);
    std::string_view kind =
        colon == std::string_view::npos
            ? std::string_view()
            : s.substr(colon + 1,
                       eq == std::string_view::npos ? std::string_view::npos : eq - colon - 1);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : s.substr(eq + 1);
    auto type = kindNamed(kind);
    // Float is only a filler when the kind is unknown; such an entry fails the check below and is
    // not stored.
    Param p{std::string(name), type.value_or(AnimatorParameterType::Float), parameterId(name)};
    // find sees the entries accepted so far, so with a repeated name the first one wins.
    bool ok = !name.empty() && type && !find(name);
    // An entry without a value, such as "jump:trigger", is accepted and keeps the kind's zero.
    if (ok && !value.empty()) {
      switch (*type) {
        case AnimatorParameterType::Float:
          ok = parseNumber(value, p.f);
          break;
        case AnimatorParameterType::Int:
          ok = parseNumber(value, p.i);
          break;
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
          ok = parseBool(value, p.b);
          break;
      }
    }
    if (!ok) {
      log::error(
          "animator parameter \"{}\" skipped: expected a new name:kind=value, kind one of "
          "float, int, bool, trigger",
          e);
      continue;
    }
    params_.push_back(std::move(p));
  }
}

// ---- IK --------------------------------------------------------------------------------------

void Animator::setIKPosition(AvatarIKGoal g, Vec3 p) {
  goal(g).position = p;
}
Vec3 Animator::getIKPosition(AvatarIKGoal g) const {
  return goal(g).position;
}
void Animator::setIKRotation(AvatarIKGoal g, Quat q) {
  // Stored normalized, so getIKRotation may return other components than the ones passed in.
  goal(g).rotation = q.normalized();
}
Quat Animator::getIKRotation(AvatarIKGoal g) const {
  return goal(g).rotation;
}
void Animator::setIKPositionWeight(AvatarIKGoal g, float w) {
  goal(g).positionWeight = weight(w);
}
float Animator::getIKPositionWeight(AvatarIKGoal g) const {
  return goal(g).positionWeight;
}
void Animator::setIKRotationWeight(AvatarIKGoal g, float w) {
  goal(g).rotationWeight = weight(w);
}
float Animator::getIKRotationWeight(AvatarIKGoal g) const {
  return goal(g).rotationWeight;
}

void Animator::setLookAtWeight(float w) {
  lookAtWeight_ = weight(w);
}

// ---- pose ------------------------------------------------------------------------------------

void Animator::takeBindPose() {
  // Each bone gets an entry, even one whose handle is empty. onLateFrame compares the two sizes,
  // and leaving out a dead bone would make it retake the pose every frame.
  bindPose_.clear();
  for (const Handle<GameObject>& b : bones)
    if (GameObject* o = b.get())
      bindPose_.push_back({b, o->transform().localPosition(), o->transform().localRotation()});
    else
      bindPose_.push_back({b, {}, Quat::identity()});
}

void Animator::onCreated() {
  takeBindPose();
}

void Animator::onLateFrame() {
  if (bindPose_.size() != bones.size()) takeBindPose();
  // A bone nothing moved since the last write is still in its pose.
  for (BonePose& p : bindPose_)
    if (GameObject* o = p.bone.get(); o && o->transform().version() != p.written) {
      o->transform().setLocalPosition(p.position);
      o->transform().setLocalRotation(p.rotation);
      // Read after both writes, so that they do not look like outside movement on the next frame.
      p.written = o->transform().version();
    }

  // Gathered again only when the object's components changed; a listener may add components
  // while it runs, which the next pass sees.
  const GameObject& o = gameObject();
  // listenersKnown_ forces the first gathering even if the object's version equals the initial 0.
  if (listenersVersion_ != o.componentsVersion() || !listenersKnown_) {
    listeners_.clear();
    // A listener is a mixin and not a Component itself, so the cast finds it, and the handle
    // stored beside it tells later whether it still exists.
    for (const auto& c : o.components())
      if (auto* l = dynamic_cast<AnimatorIKListener*>(c.get())) listeners_.push_back({c.get(), l});
    listenersVersion_ = o.componentsVersion();
    listenersKnown_ = true;
  }
  // With layers 0 and 1 and listeners A and B, the calls run A0, B0, A1, B1. The handle is
  // resolved before each call because an earlier listener may have removed or disabled a later
  // one.
  for (int layer : ikLayers)
    for (const Listener& l : listeners_)
      if (Component* c = l.component.get(); c && c->isActiveAndEnabled())
        l.listener->onAnimatorIK(layer);
}

}  // namespace platform
