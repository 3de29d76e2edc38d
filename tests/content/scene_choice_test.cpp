// A group that names a scene choice builds only the chosen child; the others stay data: empty,
// inactive objects of the same name, references into them read as none, and a copy of one is
// built from its description just as a copy of the built object would be.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "../platform/core/probe.h"
#include "content/content_error.h"
#include "content/scene_choices.h"
#include "content/scene_loader.h"
#include "game_types.h"
#include "platform/core/engine.h"

using namespace platform;
using testing_support::Probe;

namespace {

std::optional<size_t> picked;

class Choice : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    TypeRegistry::instance().add<Probe>();
    content::SceneChoices::instance().add("pick", [](size_t) { return picked; });
    dir_ = std::filesystem::temp_directory_path() /
           ("kestrova-choice-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    picked.reset();
    std::filesystem::remove_all(dir_);
  }
  void load(const std::string& text) {
    std::ofstream(dir_ / "part.json")
        << R"({"object": {"name": "P", "children": [{"name": "Part"}]}})";
    std::ofstream(dir_ / "scene.json") << text;
    content::SceneLoader loader(dir_);
    loader.load(engine.world(), "scene.json");
  }
  GameObject* at(const std::string& path) { return engine.world().findPath(path); }
  Probe* probe(const std::string& path) {
    GameObject* o = at(path);
    return o ? o->getComponent<Probe>() : nullptr;
  }

  Engine engine;
  std::filesystem::path dir_;
};

// Three kinds of child: a prefab instance with a part, a copy of it with its own label, and a
// copy of that copy; and a reader of all three.
constexpr const char* kScene = R"({"objects": [
  {"name": "Group", "choose": "pick", "children": [
    {"name": "A", "prefab": "part.json", "components": [{"type": "Probe", "fields": {
        "label": "a", "hits": 3, "target": "Part"}}]},
    {"name": "B", "copy": "/Group/A",
     "override": [{"type": "Probe", "fields": {"label": "b"}}]},
    {"name": "C", "copy": "/Group/B", "tag": "c"}
  ]},
  {"name": "Reader", "components": [{"type": "Probe", "fields": {
    "targets": ["/Group/A", "/Group/B", "/Group/C", "/Group/A/Part", "/Group/B/Part"]}}]}
]})";

TEST_F(Choice, OnlyTheChosenChildIsBuiltAndCopiesComeOutAsThoughTheSourceWereThere) {
  struct Case {
    std::optional<size_t> pick;
    const char* built;  // "" for every child
    const char* label;
    const char* tag;
  };
  const Case cases[] = {{0, "A", "a", "Untagged"},
                        {1, "B", "b", "Untagged"},
                        {2, "C", "b", "c"},
                        {std::nullopt, "", "", ""},
                        {7, "", "", ""}};  // a pick out of range builds every child
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick ? std::to_string(*c.pick) : "none");
    engine.world().clear();
    picked = c.pick;
    load(kScene);
    GameObject* group = at("/Group");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->transform().childCount(), 3u);
    const char* names[] = {"A", "B", "C"};
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(names[i]);
      GameObject& child = group->transform().child(i).gameObject();
      EXPECT_EQ(child.name(), names[i]) << "each child keeps its place";
      const bool built = !*c.built || child.name() == c.built;
      EXPECT_EQ(child.components().empty(), !built);
      EXPECT_EQ(child.transform().childCount(), built ? 1u : 0u);
      EXPECT_EQ(child.activeSelf(), built);
      if (!built) continue;
      Probe* p = child.getComponent<Probe>();
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->hits, 3);
      // A copy's reference points at its own part, not the source's.
      EXPECT_EQ(p->target.get(), at(child.path() + "/Part"));
      if (*c.built) {
        EXPECT_EQ(p->label, c.label);
        EXPECT_EQ(child.tag(), c.tag);
      }
    }
    // References to a child left as data are its placeholder; into it, none.
    Probe* reader = probe("/Reader");
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->targets.size(), 5u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(reader->targets[i].get(), &group->transform().child(i).gameObject());
    const bool aBuilt = !*c.built || std::string(c.built) == "A";
    const bool bBuilt = !*c.built || std::string(c.built) == "B";
    EXPECT_EQ(reader->targets[3].get(), aBuilt ? at("/Group/A/Part") : nullptr);
    EXPECT_EQ(reader->targets[4].get(), bBuilt ? at("/Group/B/Part") : nullptr);
  }
}

TEST_F(Choice, BadChoicesAreNamedAtTheirLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"unknown choice",
       "{\"objects\": [{\"name\": \"G\",\n \"choose\": \"colour\",\n"
       " \"children\": [{\"name\": \"a\"}]}]}",
       2, "unknown choice \"colour\""},
      {"not a name", "{\"objects\": [{\"name\": \"G\",\n \"choose\": 3, \"children\": []}]}", 2,
       "\"choose\" names a choice"},
      {"nothing to choose from", "{\"objects\": [{\"name\": \"G\",\n \"choose\": \"pick\"}]}", 2,
       "picks one of the object's \"children\""},
      {"a child left as data needs a name",
       "{\"objects\": [{\"name\": \"G\", \"choose\": \"pick\", \"children\": [\n"
       " {\"name\": \"a\"},\n {\"prefab\": \"p.json\"}]}]}",
       3, "a child of a chosen group needs a \"name\""},
      // Inside a built object a missing path is still an error.
      {"a copy of a plain object left as data",
       "{\"objects\": [{\"name\": \"G\", \"choose\": \"pick\", \"children\": [\n"
       " {\"name\": \"b\",\n \"copy\": \"/G/c\"}, {\"name\": \"c\"}]}]}",
       3, "a copy of it needs it to be a prefab instance"},
      {"missing path beside a placeholder",
       "{\"objects\": [{\"name\": \"G\", \"choose\": \"pick\", \"children\": [\n"
       " {\"name\": \"a\"}, {\"name\": \"b\"}]},\n"
       " {\"name\": \"r\", \"components\": [{\"type\": \"Probe\", \"fields\": {\"target\":\n"
       " \"/G/a/nowhere\"}}]}]}",
       3, "no object at \"/G/a/nowhere\""},
  };
  picked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.world().clear();
    try {
      load(c.text);
      ADD_FAILURE() << "no error";
    } catch (const content::ContentError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
