/*
 * Turns a JSON content file into live objects in a world. Objects, components and children are
 * created first while field values and copies wait in queues, because a value may refer to an
 * object described later in the file. The queues are then worked off in order: fields, overrides,
 * copies one by one, references that could not be resolved earlier, and last a check of control
 * bindings. SceneLoader keeps the parsed documents, and a Build holds the queues for one load. Bad
 * content ends the load with an error that points at the JSON value.
 */
#include "content/scene_loader.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "content/content_error.h"
#include "content/generator.h"
#include "content/scene_choices.h"
#include "content/ui_pictures.h"
#include "content/value_json.h"
#include "platform/core/control_binding.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/load_progress.h"
#include "platform/core/world.h"
#include "platform/render/material_library.h"

namespace content {

using nlohmann::json;
using platform::GameObject;
using Ptr = json::json_pointer;

namespace {

// Where a piece of JSON came from and what its relative paths are relative to.
struct Origin {
  const JsonDocument* doc;
  GameObject* base;  // null: the scene
};

// A component's values, held back until the objects they may refer to exist. The origin is stored
// with them because the same text path means different objects in a scene and in a prefab.
struct PendingFields {
  platform::Component* component;
  Origin origin;
  Ptr at;  // the "fields" object
};

// A copy waits because its source may be described later, and because it should be taken after the
// source's fields are set.
struct PendingCopy {
  Origin origin;
  Ptr at;
  GameObject* parent;
  int siblingIndex = -1;  // the place it takes among its parent's children; -1: last
};

// An object left unbuilt and where it is described, for a copy made of it.
struct Described {
  Origin origin;
  Ptr at;
};

// One field whose value named an object that was not there yet. The whole field is converted again
// later, not just the missing reference.
struct PendingRef {
  platform::Component* component;
  const platform::FieldInfo* field;
  Origin origin;
  Ptr at;  // the field's value
};

// Numbers are compared with this as doubles before they are narrowed: 1e39 is a valid double but
// does not fit a float. The tests are written as !(x <= max) so that NaN fails too.
constexpr double kFloatMax = std::numeric_limits<float>::max();

const std::set<std::string> kObjectKeys = {
    "name",       "tag",      "layer",  "active", "keep",     "position", "rotation", "scale",
    "components", "children", "prefab", "copy",   "override", "generate", "choose",   "$comment"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields", "$comment"};
const std::set<std::string> kOverrideKeys = {"path", "type", "fields", "active", "tag", "$comment"};

// Carries the state of a single load. The queues hold raw component and object pointers and
// pointers to documents, so these must stay alive until run() returns.
class Build {
 public:
  Build(platform::World& world, std::function<const JsonDocument&(const std::string&)> open,
        std::filesystem::path root)
      : world_(world), open_(std::move(open)), root_(std::move(root)) {}

  // Runs the passes in their required order and returns the top-level objects. Top-level copies
  // are appended as they are made, so they follow the directly built ones in the result, whatever
  // their order in the file.
  std::vector<GameObject*> run(const JsonDocument& doc) {
    const json& root = doc.root();
    if (!root.is_object()) doc.fail(Ptr(), "a content file is an object with \"objects\"");
    for (auto& [k, v] : root.items())
      if (k != "objects" && k != "materials" && k != "$comment")
        doc.fail(Ptr() / k, "unknown key \"" + k + "\"");
    if (root.contains("materials")) materials(doc);
    if (!root.contains("objects") || !root["objects"].is_array())
      doc.fail(Ptr(), "\"objects\" must be a list of objects");
    std::vector<GameObject*> made;
    Origin scene{&doc, nullptr};
    const json& objects = root["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
      // Null means the entry is a copy and was queued; the loop over copies adds it to the result
      // later.
      if (GameObject* o = object(scene, Ptr("/objects/" + std::to_string(i)), nullptr))
        made.push_back(o);
    }
    // Fields first, so copies carry their sources' values; then the copies and what they add.
    // Overrides come after the values they override.
    size_t applied = 0, overridden = 0;
    // The two counters live outside the lambda, so each call handles just the entries queued since
    // the last one and no entry is applied twice in these passes.
    auto flush = [&] {
      for (; applied < fields_.size(); ++applied) applyFields(fields_[applied], /*mayDefer=*/true);
      for (; overridden < lateFields_.size(); ++overridden)
        applyFields(lateFields_[overridden], true);
    };
    flush();
    // The size is read again on each turn, since a copy can bring children that are copies
    // themselves and these join the end of the queue.
    for (size_t i = 0; i < copies_.size(); ++i) {
      // Taken by value because a push into copies_ during makeCopy can move the vector's storage
      // and leave a reference dangling.
      const PendingCopy pc = copies_[i];  // making it may queue more
      GameObject* o = makeCopy(pc);
      if (!pc.parent) made.push_back(o);
      // Moves the copy from the end to the place reserved for it when its chosen group was built.
      if (pc.siblingIndex >= 0) o->transform().setSiblingIndex(pc.siblingIndex);
      // Flushed after each copy, not once at the end, so that a later copy of this one starts from
      // its finished values.
      flush();
    }
    // All copies exist by now, so a name that still cannot be resolved is an error and ends the
    // load.
    for (auto& r : refs_) applyField(r.component, *r.field, r.origin, r.at, /*mayDefer=*/false);
    // Bindings are checked after the deferred references are set, as a binding may point at an
    // object that only a copy created.
    for (auto& f : fields_) checkBindings(f);
    for (auto& f : lateFields_) checkBindings(f);
    return made;
  }

 private:
  [[noreturn]] void fail(const Origin& o, const Ptr& at, const std::string& message) {
    o.doc->fail(at, message);
  }
  // The pointer must name a value that exists, as a lookup in const JSON does not add a missing
  // key. Callers test with contains() before they descend.
  const json& at(const Origin& o, const Ptr& p) { return o.doc->root()[p]; }

  static std::string where(const GameObject& object) { return "object \"" + object.path() + "\""; }

  // Sends a description one of three ways: a copy is queued and gives null, a prefab is built from
  // its own file and then adjusted, and anything else is built on the spot. `siblingIndex` matters
  // just for a copy, since the others take their place at once.
  GameObject* object(const Origin& origin, const Ptr& p, GameObject* parent,
                     int siblingIndex = -1) {
    const json& node = at(origin, p);
    if (!node.is_object()) fail(origin, p, "an object must be a JSON object");
    for (auto& [k, v] : node.items())
      if (!kObjectKeys.count(k)) fail(origin, p / k, "unknown object key \"" + k + "\"");
    if (node.contains("copy")) {
      if (node.contains("prefab")) fail(origin, p, "an object is a copy or a prefab, not both");
      copies_.push_back({origin, p, parent, siblingIndex});
      return nullptr;
    }
    GameObject* o;
    if (node.contains("prefab")) {
      const json& file = node["prefab"];
      if (!file.is_string()) fail(origin, p / "prefab", "\"prefab\" is a file name");
      const JsonDocument* prefab = nullptr;
      // An error while opening the prefab is reported again at the place that names it, so the
      // message leads to the file that asked for it.
      try {
        prefab = &open_(file.get<std::string>());
      } catch (const ContentError& e) {
        fail(origin, p / "prefab", std::string("prefab: ") + e.what());
      }
      const json& proot = prefab->root();
      if (!proot.is_object() || !proot.contains("object"))
        prefab->fail(Ptr(), "a prefab file holds one \"object\"");
      // Sixteen levels are allowed and the seventeenth fails, which stops a prefab that contains
      // itself. The counter is not wound back on failure, because the exception abandons the whole
      // Build.
      if (++prefabDepth_ > 16) fail(origin, p / "prefab", "prefabs nest too deeply (a cycle?)");
      // The base is null here because the prefab's top object does not exist yet; buildPlain fills
      // it in once it has created it.
      o = buildPlain(Origin{prefab, nullptr}, Ptr("/object"), parent, /*isPrefabRoot=*/true);
      --prefabDepth_;
    } else {
      o = buildPlain(origin, p, parent, false);
      return o;
    }
    // The instance's header goes over the prefab's, so a name or position given here replaces the
    // prefab's and the keys left out keep what the prefab set.
    applyHeader(origin, p, *o);
    // What the instance adds or overrides may name its parts relative to the instance.
    Origin instance{origin.doc, o};
    addParts(instance, p, *o);
    // Comes after addParts so that an override's path can also name a child the instance itself
    // has just added.
    queueOverrides(instance, p, *o);
    return o;
  }

  // Named materials for renderers and the sky: {"name", "shader", "color", "texture", "floats"}.
  void materials(const JsonDocument& doc) {
    const json& list = doc.root()["materials"];
    if (!list.is_array()) doc.fail(Ptr("/materials"), "\"materials\" is a list");
    auto& library = platform::MaterialLibrary::of(platform::engine());
    for (size_t i = 0; i < list.size(); ++i) {
      Ptr p = Ptr("/materials") / i;
      const json& m = list[i];
      if (!m.is_object() || !m.contains("name") || !m["name"].is_string())
        doc.fail(p, "a material is {\"name\": ..., ...}");
      for (auto& [k, v] : m.items())
        if (k != "name" && k != "shader" && k != "color" && k != "texture" && k != "floats")
          doc.fail(p / k, "unknown material key \"" + k + "\"");
      // A name already in the library gives the existing material, and the keys missing from this
      // entry leave its properties as they are.
      auto made = library.getOrCreate(m["name"].get<std::string>());
      if (m.contains("shader")) {
        if (!m["shader"].is_string()) doc.fail(p / "shader", "\"shader\" is a text");
        made->shader = m["shader"].get<std::string>();
      }
      if (m.contains("texture")) {
        if (!m["texture"].is_string()) doc.fail(p / "texture", "\"texture\" is a text");
        made->mainTexture = m["texture"].get<std::string>();
      }
      if (m.contains("color")) {
        try {
          // A colour holds no object references, so the resolver passed in has nothing to find.
          made->color = jsonToValue(m["color"], platform::FieldShape{platform::FieldKind::Color},
                                    [](const std::string&) { return nullptr; })
                            .as<platform::Color>();
        } catch (const ConvertError& e) {
          doc.fail(p / "color", e.message);
        }
      }
      if (m.contains("floats")) {
        if (!m["floats"].is_object()) doc.fail(p / "floats", "\"floats\" maps names to numbers");
        for (auto& [k, v] : m["floats"].items()) {
          if (!v.is_number() || !(std::fabs(v.get<double>()) <= kFloatMax))
            doc.fail(p / "floats" / k, "a float property is a number within the float range");
          made->setFloat(k, v.get<float>());
        }
      }
    }
  }

  // An object from its own description: header, components, children.
  GameObject* buildPlain(const Origin& origin, const Ptr& p, GameObject* parent,
                         bool isPrefabRoot) {
    const json& node = at(origin, p);
    if (!node.is_object()) fail(origin, p, "an object must be a JSON object");
    for (auto& [k, v] : node.items())
      if (!kObjectKeys.count(k) || k == "copy" || k == "override")
        fail(origin, p / k, "unknown object key \"" + k + "\"");
    if (node.contains("prefab"))
      fail(origin, p / "prefab", "a prefab's top object cannot itself be a prefab");
    if (!node.contains("name") || !node["name"].is_string() ||
        node["name"].get<std::string>().empty())
      fail(origin, p, "an object needs a \"name\"");
    GameObject& o = world_.createObject(node["name"].get<std::string>(), parent);
    Origin own = origin;
    // From here on, relative paths inside the prefab start at its top object. Children receive the
    // same origin, so a deep part still resolves its paths from the prefab's top and not from
    // itself.
    if (isPrefabRoot) own.base = &o;
    applyHeader(own, p, o);
    addParts(own, p, o);
    return &o;
  }

  // Touches only what the description names, which lets the same function set up a new object and
  // lay an instance's or copy's header over existing values.
  void applyHeader(const Origin& origin, const Ptr& p, GameObject& o) {
    const json& node = at(origin, p);
    if (node.contains("name")) {
      if (!node["name"].is_string()) fail(origin, p / "name", "\"name\" is a text");
      o.setName(node["name"].get<std::string>());
    }
    if (node.contains("tag")) {
      if (!node["tag"].is_string()) fail(origin, p / "tag", "\"tag\" is a text");
      o.setTag(node["tag"].get<std::string>());
    }
    if (node.contains("layer")) {
      const json& layer = node["layer"];
      // Compared as a double so that a huge integer is rejected by size and cannot wrap into 0 to
      // 31 when read as an int.
      if (!layer.is_number_integer() || layer.get<double>() < 0 || layer.get<double>() > 31)
        fail(origin, p / "layer", "\"layer\" is a whole number from 0 to 31");
      o.setLayer(layer.get<int>());
    }
    if (node.contains("active")) {
      if (!node["active"].is_boolean()) fail(origin, p / "active", "\"active\" is true or false");
      o.setActive(node["active"].get<bool>());
    }
    if (node.contains("keep")) {
      if (!node["keep"].is_boolean()) fail(origin, p / "keep", "\"keep\" is true or false");
      // False does nothing: it does not undo a keep that was requested earlier, for example by the
      // prefab.
      if (node["keep"].get<bool>()) world_.keepAcrossLoads(o);
    }
    auto& t = o.transform();
    if (node.contains("position")) t.setLocalPosition(vec3(origin, p / "position"));
    if (node.contains("rotation")) t.setLocalEulerAngles(vec3(origin, p / "rotation"));
    if (node.contains("scale")) t.setLocalScale(vec3(origin, p / "scale"));
  }

  // Adds components, then runs the generator, then builds the children. A generator therefore
  // finds the listed components on the object, and what it creates under the object comes before
  // the listed children.
  void addParts(const Origin& origin, const Ptr& p, GameObject& o) {
    const json& node = at(origin, p);
    if (node.contains("components")) {
      const json& list = node["components"];
      if (!list.is_array()) fail(origin, p / "components", "\"components\" is a list");
      for (size_t i = 0; i < list.size(); ++i) component(origin, p / "components" / i, o);
    }
    if (node.contains("generate")) generate(origin, p / "generate", o);
    if (node.contains("children")) {
      const json& list = node["children"];
      if (!list.is_array()) fail(origin, p / "children", "\"children\" is a list");
      const std::optional<size_t> chosen = choice(origin, p, list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        const Ptr child = p / "children" / i;
        // A chosen child that is a copy is made later, so its place is noted now. With three
        // children, nothing before them and choice 1, the first placeholder sits at 0 and
        // childCount() is 1. The third child's placeholder then takes 1, and the finished copy is
        // moved to 1, pushing it to 2.
        if (!chosen || *chosen == i)
          object(origin, child, &o, chosen ? static_cast<int>(o.transform().childCount()) : -1);
        else
          leaveUnbuilt(origin, child, o);
      }
    } else if (node.contains("choose")) {
      fail(origin, p / "choose", "\"choose\" picks one of the object's \"children\"");
    }
  }

  // The child that the object's "choose" picks, or none: every child is built.
  std::optional<size_t> choice(const Origin& origin, const Ptr& p, size_t count) {
    const json& node = at(origin, p);
    if (!node.contains("choose")) return std::nullopt;
    const json& name = node["choose"];
    if (!name.is_string()) fail(origin, p / "choose", "\"choose\" names a choice");
    const SceneChoices::Pick* pick = SceneChoices::instance().find(name.get<std::string>());
    if (!pick) fail(origin, p / "choose", "unknown choice \"" + name.get<std::string>() + "\"");
    std::optional<size_t> chosen = (*pick)(count);
    // An index past the end counts as no choice, so the group builds all its children instead of
    // none.
    if (chosen && *chosen >= count) chosen.reset();
    return chosen;
  }

  // What a chosen group does not build stays data: an empty, inactive object of the same name,
  // so that lists and paths naming it keep their shape; references into it read as none, and a
  // copy of it is built from its description.
  void leaveUnbuilt(const Origin& origin, const Ptr& p, GameObject& parent) {
    // The description is checked for little more than a name, and a prefab it mentions is not
    // opened. That is why the name must be written here even where the prefab has one of its own.
    const json& node = at(origin, p);
    if (!node.is_object()) fail(origin, p, "an object must be a JSON object");
    if (!node.contains("name") || !node["name"].is_string() ||
        node["name"].get<std::string>().empty())
      fail(origin, p, "a child of a chosen group needs a \"name\"");
    GameObject& o = placeholder(parent, node["name"].get<std::string>());
    // Replaces the empty entry placeholder() has just made, which turns the object into one that
    // can be copied.
    unbuilt_[&o] = Described{origin, p};
  }

  GameObject& placeholder(GameObject& parent, const std::string& name) {
    GameObject& o = world_.createObject(name, &parent);
    o.setActive(false);
    // An entry without a description marks the object as unbuilt: references to paths inside it
    // read as none, but copying it is an error. Placeholders made by generators stay in this
    // state.
    unbuilt_.emplace(&o, std::nullopt);
    return o;
  }

  void generate(const Origin& origin, const Ptr& p, GameObject& o) {
    const json& args = at(origin, p);
    if (!args.is_object() || !args.contains("type") || !args["type"].is_string())
      fail(origin, p, "\"generate\" is {\"type\": ..., ...}");
    const Generator* g = GeneratorRegistry::instance().find(args["type"].get<std::string>());
    if (!g)
      fail(origin, p / "type", "unknown generator \"" + args["type"].get<std::string>() + "\"");
    // The callbacks refer to locals of this function, so a generator may use them while it runs
    // but must not store them.
    GeneratorCall call{world_,
                       o,
                       args,
                       [&](const std::string& member, const std::string& message) {
                         // A member may be a path into the arguments: "levels/2/props/0".
                         // One with a key that is no pointer ("a~b") points at the arguments.
                         Ptr at = p;
                         try {
                           if (!member.empty()) at = p / Ptr("/" + member);
                         } catch (const json::exception&) {
                         }
                         fail(origin, at, message);
                       },
                       open_,
                       root_,
                       [this](GameObject& parent, const std::string& name) -> GameObject& {
                         return placeholder(parent, name);
                       }};
    (*g)(call);
  }

  const platform::TypeInfo& typeNamed(const Origin& origin, const Ptr& p) {
    const json& t = at(origin, p);
    if (!t.is_string()) fail(origin, p, "\"type\" is a component type name");
    const platform::TypeInfo* type = platform::TypeRegistry::instance().find(t.get<std::string>());
    if (!type) fail(origin, p, "unknown component type \"" + t.get<std::string>() + "\"");
    return *type;
  }

  // Creates the component at once but only queues its fields, so their values may refer to objects
  // and components that come later in the file.
  void component(const Origin& origin, const Ptr& p, GameObject& o) {
    const json& node = at(origin, p);
    if (!node.is_object()) fail(origin, p, "a component is a JSON object");
    for (auto& [k, v] : node.items())
      if (!kComponentKeys.count(k)) fail(origin, p / k, "unknown component key \"" + k + "\"");
    if (!node.contains("type")) fail(origin, p, "a component needs a \"type\"");
    const platform::TypeInfo& type = typeNamed(origin, p / "type");
    if (!type.canCreate()) fail(origin, p / "type", type.name() + " cannot be added from content");
    platform::Component& c = o.addComponent(type);
    if (node.contains("enabled")) {
      if (!node["enabled"].is_boolean())
        fail(origin, p / "enabled", "\"enabled\" is true or false");
      c.setEnabled(node["enabled"].get<bool>());
    }
    if (node.contains("fields")) {
      if (!node["fields"].is_object()) fail(origin, p / "fields", "\"fields\" is an object");
      fields_.push_back({&c, origin, p / "fields"});
    }
  }

  // "active" and "tag" take effect immediately, while fields go to the late queue so that they
  // land after the ordinary ones. A path can reach what is built so far; a child that is still
  // waiting as a copy is not found.
  void queueOverrides(const Origin& origin, const Ptr& p, GameObject& top) {
    const json& node = at(origin, p);
    if (!node.contains("override")) return;
    const json& list = node["override"];
    if (!list.is_array()) fail(origin, p / "override", "\"override\" is a list");
    for (size_t i = 0; i < list.size(); ++i) {
      Ptr op = p / "override" / i;
      const json& o = list[i];
      if (!o.is_object()) fail(origin, op, "an override is a JSON object");
      for (auto& [k, v] : o.items())
        if (!kOverrideKeys.count(k)) fail(origin, op / k, "unknown override key \"" + k + "\"");
      GameObject* target = &top;
      if (o.contains("path")) {
        if (!o["path"].is_string()) fail(origin, op / "path", "\"path\" is a text");
        auto* t = top.transform().find(o["path"].get<std::string>());
        if (!t)
          fail(origin, op / "path",
               where(top) + " has no child \"" + o["path"].get<std::string>() + "\"");
        target = &t->gameObject();
      }
      if (o.contains("active")) {
        if (!o["active"].is_boolean()) fail(origin, op / "active", "\"active\" is true or false");
        target->setActive(o["active"].get<bool>());
      }
      if (o.contains("tag")) {
        if (!o["tag"].is_string()) fail(origin, op / "tag", "\"tag\" is a text");
        target->setTag(o["tag"].get<std::string>());
      }
      if (o.contains("fields")) {
        if (!o.contains("type"))
          fail(origin, op, "an override of fields names the component \"type\"");
        const platform::TypeInfo& type = typeNamed(origin, op / "type");
        platform::Component* c = target->getComponent(type);
        if (!c) fail(origin, op / "type", where(*target) + " has no " + type.name());
        if (!o["fields"].is_object()) fail(origin, op / "fields", "\"fields\" is an object");
        lateFields_.push_back({c, origin, op / "fields"});
      }
    }
  }

  // Finds the source when the copy's turn comes, so it may be an object made by an earlier copy.
  // The header, parts and overrides given with the copy are then laid over it, with relative paths
  // starting at the new object.
  GameObject* makeCopy(const PendingCopy& pc) {
    const json& node = at(pc.origin, pc.at);
    const json& src = node["copy"];
    if (!src.is_string()) fail(pc.origin, pc.at / "copy", "\"copy\" is the path of an object");
    GameObject* source = resolve(pc.origin, src.get<std::string>()).object;
    if (!source)
      fail(pc.origin, pc.at / "copy", "no object at \"" + src.get<std::string>() + "\" to copy");
    GameObject& o = copyOf(*source, pc);
    applyHeader(pc.origin, pc.at, o);
    Origin instance{pc.origin.doc, &o};
    addParts(instance, pc.at, o);
    queueOverrides(instance, pc.at, o);
    return &o;
  }

  // A copy of a built object copies the object; one of an object left unbuilt is built as that
  // object is described, which gives the same object.
  GameObject& copyOf(GameObject& source, const PendingCopy& pc) {
    auto it = unbuilt_.find(&source);
    if (it == unbuilt_.end()) return world_.instantiate(source, pc.parent);
    if (!it->second)
      fail(pc.origin, pc.at / "copy", where(source) + " is not built and has no description");
    const Described d = *it->second;
    // Shares the depth limit with prefabs. Two unbuilt objects that are described as copies of
    // each other would otherwise recurse without end.
    if (++prefabDepth_ > 16) fail(pc.origin, pc.at / "copy", "copies nest too deeply (a cycle?)");
    GameObject* o = nullptr;
    // The unbuilt source is itself described as a copy, so its own source is copied first and its
    // changes are applied on top. If A copies B and B copies C, the result starts as C, then takes
    // B's changes, then A's in makeCopy.
    if (const json& node = at(d.origin, d.at); node.contains("copy")) {
      // Uses the requester's parent, so the object ends up where the outer copy belongs and not
      // beside its source.
      PendingCopy inner{d.origin, d.at, pc.parent};
      const json& src = node["copy"];
      if (!src.is_string()) fail(d.origin, d.at / "copy", "\"copy\" is the path of an object");
      GameObject* innerSource = resolve(d.origin, src.get<std::string>()).object;
      if (!innerSource)
        fail(d.origin, d.at / "copy", "no object at \"" + src.get<std::string>() + "\" to copy");
      o = &copyOf(*innerSource, inner);
      applyHeader(d.origin, d.at, *o);
      Origin instance{d.origin.doc, o};
      addParts(instance, d.at, *o);
      queueOverrides(instance, d.at, *o);
    } else {
      // Its parts are named relative to it only when it is a prefab instance; a plain object's
      // paths would still name the unbuilt original.
      if (!at(d.origin, d.at).contains("prefab"))
        fail(pc.origin, pc.at / "copy",
             where(source) + " is left unbuilt: a copy of it needs it to be a prefab instance");
      // Cannot be null: object() returns null for a "copy" description, and the branch above has
      // taken those.
      o = object(d.origin, d.at, pc.parent);
    }
    --prefabDepth_;
    return *o;
  }

  // "." is the base itself, a leading slash starts from the world, and other paths start from the
  // base. With no base, as in a scene file, relative paths are looked up in the world and "."
  // finds nothing.
  GameObject* find(const Origin& origin, const std::string& path) {
    if (path == ".") return origin.base;
    if (!path.empty() && path[0] == '/') return world_.findPath(path);
    if (origin.base) {
      auto* t = origin.base->transform().find(path);
      return t ? &t->gameObject() : nullptr;
    }
    return world_.findPath(path);
  }

  // Tells three cases apart: the object is found, the path leads into something deliberately left
  // unbuilt, or the path is unknown. The second lets a reference read as none without an error,
  // and the third can be deferred or reported.
  Resolved resolve(const Origin& origin, const std::string& path) {
    if (GameObject* o = find(origin, path)) return o;
    // Not there: it may lie inside an object that was left unbuilt.
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
      GameObject* above = find(origin, path.substr(0, slash));
      if (!above) continue;
      // The nearest existing object decides. Its parents are checked as well, since it may stand
      // below an unbuilt object without being listed itself.
      for (GameObject* g = above; g; g = parentOf(*g))
        if (unbuilt_.count(g)) return Resolved::noneHere();
      return nullptr;
    }
    return nullptr;
  }

  static GameObject* parentOf(GameObject& o) {
    platform::Transform* p = o.transform().parent();
    return p ? &p->gameObject() : nullptr;
  }

  // Unknown names are errors here, apart from "$comment", so a misspelt field ends the load
  // instead of being ignored.
  void applyFields(const PendingFields& f, bool mayDefer) {
    const json& fields = at(f.origin, f.at);
    const platform::TypeInfo& type = f.component->type();
    for (auto& [name, value] : fields.items()) {
      if (name == "$comment") continue;
      const platform::FieldInfo* field = type.field(name);
      if (!field)
        fail(f.origin, f.at / name,
             where(f.component->gameObject()) + ": " + type.name() + " has no field \"" + name +
                 "\"");
      applyField(f.component, *field, f.origin, f.at / name, mayDefer);
    }
  }

  // Converts the JSON to the field's type and sets it. Nothing is set when conversion fails, so a
  // deferred field is untouched until its second try.
  void applyField(platform::Component* c, const platform::FieldInfo& field, const Origin& origin,
                  const Ptr& p, bool mayDefer) {
    std::string prefix = where(c->gameObject()) + ", " + c->type().name() + "." + field.name + ": ";
    platform::Value v;
    try {
      v = jsonToValue(at(origin, p), field.shape,
                      [&](const std::string& path) { return resolve(origin, path); });
    } catch (const ConvertError& e) {
      // Waiting can help only a missing object; a wrong type or a bad number fails in the first
      // pass.
      if (e.unresolved && mayDefer) {
        refs_.push_back({c, &field, origin, p});
        return;
      }
      Ptr where = p;
      // e.at is relative to the field's value, so its steps are added to the field's own path. An
      // error at "/2" in a list field is then reported at the third item.
      for (const std::string& token : split(e.at)) where /= token;
      fail(origin, where, prefix + e.message);
    }
    // The setter answers with a message, and an empty one means success.
    std::string err = field.set(*c, v);
    if (!err.empty()) fail(origin, p, prefix + err);
  }

  static std::vector<std::string> split(const Ptr& p) {
    std::vector<std::string> out;
    // Walks from the last step to the first and inserts at the front, which restores the order:
    // "/a/2" yields "2", then "a" before it.
    for (Ptr q = p; !q.empty(); q = q.parent_pointer()) out.insert(out.begin(), q.back());
    return out;
  }

  platform::Vec3 vec3(const Origin& origin, const Ptr& p) {
    const json& v = at(origin, p);
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number())
      fail(origin, p, "expected [x, y, z]");
    for (size_t i = 0; i < 3; ++i)
      if (!(std::fabs(v[i].get<double>()) <= kFloatMax))
        fail(origin, p / i, v[i].dump() + " is out of range for a float");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }

  // Every binding in the fields must be able to fire: target, component, operation, argument.
  void checkBindings(const PendingFields& f) {
    const json& fields = at(f.origin, f.at);
    for (auto& [name, value] : fields.items()) {
      const platform::FieldInfo* field = f.component->type().field(name);
      // By now applyFields has rejected other unknown names, so what is skipped here is
      // "$comment".
      if (!field) continue;
      bool single = field->shape.kind == platform::FieldKind::Binding;
      // Bindings are looked for directly in the field or one list deep.
      bool list = field->shape.kind == platform::FieldKind::List &&
                  field->shape.element->kind == platform::FieldKind::Binding;
      if (!single && !list) continue;
      platform::Value v = field->get(*f.component);
      platform::ValueList items = single ? platform::ValueList{v} : v.as<platform::ValueList>();
      for (size_t i = 0; i < items.size(); ++i) {
        platform::ControlBinding b;
        platform::FieldTraits<platform::ControlBinding>::set(b, items[i]);
        std::string why = platform::checkBinding(b);
        if (!why.empty())
          fail(f.origin, single ? f.at / name : f.at / name / i,
               where(f.component->gameObject()) + ", " + f.component->type().name() + "." + name +
                   ": " + why);
      }
    }
  }

  platform::World& world_;
  std::function<const JsonDocument&(const std::string&)> open_;
  std::filesystem::path root_;
  // Ordinary fields and overrides have separate queues so that flush can apply the ordinary ones
  // first. Entries stay after use, because checkBindings goes through them again at the end.
  std::vector<PendingFields> fields_, lateFields_;
  std::vector<PendingCopy> copies_;
  std::vector<PendingRef> refs_;
  // An object listed here was left unbuilt; the value says where its description is, or is empty
  // when there is none to copy from.
  std::map<GameObject*, std::optional<Described>> unbuilt_;
  int prefabDepth_ = 0;
};

}  // namespace

SceneLoader::SceneLoader(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}
SceneLoader::~SceneLoader() = default;

// Parses a file once and then answers from the cache, keyed by the name exactly as given. Each
// document has its own heap allocation, so references to it hold when more files are added during
// a load. If loading throws, nothing is cached.
const JsonDocument& SceneLoader::document(const std::string& file) {
  auto it = documents_.find(file);
  if (it != documents_.end()) return *it->second;
  std::filesystem::path path = file;
  if (path.is_relative()) path = root_ / path;
  auto doc = std::make_unique<JsonDocument>(JsonDocument::load(path, file));
  return *documents_.emplace(file, std::move(doc)).first->second;
}

std::vector<GameObject*> SceneLoader::load(platform::World& world, const std::string& file) {
  platform::LoadProgress::report(0.02f, "Loading");
  // Read before the batch begins, so a file that cannot be opened fails with the world untouched.
  const JsonDocument& doc = document(file);
  // The UI's pictures are the content's too: every run that loads a scene has them.
  if (platform::Engine* engine = platform::Engine::currentOrNull())
    ensureUiPictures(*engine, root_);
  world.beginBatch();
  // Ends the batch when load() is left, also by an exception from build.run().
  struct Close {
    platform::World& w;
    ~Close() { w.endBatch(); }
  } close{world};
  // Prefabs are opened through document(), so they share the cache with scene files and a prefab
  // used many times is parsed once.
  Build build(
      world, [this](const std::string& f) -> const JsonDocument& { return document(f); }, root_);
  return build.run(doc);
}

}  // namespace content
