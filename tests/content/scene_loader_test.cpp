/*
 * Loads scene files through SceneLoader into an engine's world, then checks either the objects
 * that came out or the ContentError that was thrown. Most inputs are short texts written to a
 * folder of the test's own, with line breaks placed so that the expected line number is telling;
 * the showcase comes from the source tree instead. Types and generators must be registered before
 * a load that names them, so the fixture registers types first and the generator test adds its own
 * before writing its scene.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "content/content_error.h"
#include "content/generator.h"
#include "content/scene_loader.h"
#include "game_types.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/probe.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

using namespace platform;
using testing_support::Probe;

namespace {

// Gives each test its own engine and folder. The process id and the test's name are both in the
// folder name, so tests run at the same time in separate processes do not overwrite each other's
// files.
class Content : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    TypeRegistry::instance().add<Probe>();
    dir_ = std::filesystem::temp_directory_path() /
           ("kestrova-content-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A parameterised test's name contains a "/", as in "NamesFileLineObjectAndField/syntax", so
    // this may have to make more than one level.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir_ / name).parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // loader opens the file.
    std::ofstream(dir_ / name) << text;
  }
  // Each call makes a new loader, but the world belongs to the fixture's engine and is not cleared
  // here, so a second load in one test starts with what the first left.
  std::vector<GameObject*> loadFrom(const std::string& root, const std::string& file) {
    content::SceneLoader loader(root);
    return loader.load(engine.world(), file);
  }
  template <class T>
  T& comp(const std::string& path) {
    GameObject* o = engine.world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->getComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }

  Engine engine;
  std::filesystem::path dir_;
};

// Reads the example in the source tree, so a change to a name, value or binding there has to be
// matched here.
TEST_F(Content, TheShowcaseBuildsEveryFeature) {
  auto roots = loadFrom(KESTROVA_SOURCE_DIR "/content", "examples/showcase.json");
  ASSERT_EQ(roots.size(), 2u);
  World& w = engine.world();

  GameObject* canvas = w.findPath("/Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->tag(), "UI");
  EXPECT_EQ(canvas->layer(), 5);
  EXPECT_EQ(comp<Text>("/Canvas/Title").fontSize, 48);
  EXPECT_EQ(comp<Text>("/Canvas/Title").color, (Color{1, 0.8f, 0, 1}));
  EXPECT_EQ(comp<Text>("/Canvas/Muted").color, (Color{1, 64 / 255.0f, 64 / 255.0f, 1}));
  EXPECT_FALSE(w.findPath("/Canvas/Muted")->activeSelf());
  EXPECT_FLOAT_EQ(comp<Image>("/Canvas/Fuel").fillAmount, 0.25f);
  EXPECT_EQ(w.findPath("/Canvas/Fuel")->transform().localScale(), (Vec3{2, 1, 1}));

  // Prefab instance with its overrides; its relative reference points inside the instance.
  auto& sound = comp<Toggle>("/Canvas/SoundToggle");
  // Compares addresses, not values: a reference to another instance's Check could look the same
  // and still be wrong.
  EXPECT_EQ(sound.graphic.get(), &comp<Image>("/Canvas/SoundToggle/Check"));
  EXPECT_EQ(comp<Text>("/Canvas/SoundToggle/Label").text, "Sound");
  EXPECT_EQ(w.findPath("/Canvas/SoundToggle")->transform().localPosition(), (Vec3{0, 150, 0}));
  EXPECT_FALSE(comp<Button>("/Canvas/SoundToggle").enabled());
  // The copy carries the source's values, remapped into itself, then its own overrides.
  auto& music = comp<Toggle>("/Canvas/MusicToggle");
  EXPECT_EQ(music.graphic.get(), &comp<Image>("/Canvas/MusicToggle/Check"));
  EXPECT_EQ(comp<Text>("/Canvas/MusicToggle/Label").text, "Music");
  EXPECT_FALSE(music.isOn);
  EXPECT_TRUE(music.onValueChanged.empty());
  EXPECT_FALSE(comp<Image>("/Canvas/MusicToggle/Check").enabled()) << "graphic follows isOn";

  // Bindings fire: the toggle shows the muted text, the reset button erases and confirms.
  sound.click();
  // The click went straight to the Toggle, so the disabled Button on the same object does not
  // stand in its way.
  EXPECT_TRUE(w.findPath("/Canvas/Muted")->activeSelf());
  // Set first so that the key's absence after the tap proves it was erased.
  engine.store().setInt("PlayerCash", 500);
  comp<Button>("/Canvas/ResetButton").tap();
  EXPECT_FALSE(engine.store().hasKey("PlayerCash"));
  EXPECT_TRUE(w.findPath("/Canvas/ConfirmPanel")->activeInHierarchy());
  comp<Button>("/Canvas/ConfirmPanel/OK").tap();
  EXPECT_FALSE(w.findPath("/Canvas/ConfirmPanel")->activeInHierarchy());
}

TEST_F(Content, HooksRunAfterEveryValueIsSet) {
  write("scene.json", R"({"objects": [
    {"name": "a", "components": [{"type": "Probe", "fields": {"label": "a", "target": "/b"}}]},
    {"name": "b", "components": [{"type": "Probe", "fields": {"label": "b", "peer": "/a"}}]}
  ]})");
  // The journal is not part of the fixture and may hold entries from before; front() must be this
  // load's first.
  testing_support::journal().clear();
  loadFrom(dir_.string(), "scene.json");
  // The entry begins with the probe's label. Had the hook run as soon as the component was made,
  // before its fields were filled in, the "a" would not be there yet.
  EXPECT_EQ(testing_support::journal().front(), "a:created") << "labels were set before hooks";
  EXPECT_EQ(comp<Probe>("/a").target.get(), engine.world().findPath("/b")) << "forward reference";
  EXPECT_EQ(comp<Probe>("/b").peer.get(), &comp<Probe>("/a"));
}

// One broken scene and the error it must give. The name also becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores. The message is a fragment to be
// found in the full text, not the whole of it.
struct BadCase {
  const char* name;
  const char* text;
  int line;
  const char* message;
};

// GoogleTest finds this by argument type; without it a failure would print the struct as raw
// bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadContent : public Content, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadContent, NamesFileLineObjectAndField) {
  const BadCase& c = GetParam();
  // Written for every case, though only the override case uses it: its one child is "Inner", so a
  // path of "Outer" must fail.
  write("prefab.json", R"({"object": {"name": "P", "children": [{"name": "Inner"}]}})");
  write("bad.json", c.text);
  try {
    loadFrom(dir_.string(), "bad.json");
    FAIL() << "no error for " << c.name;
  } catch (const content::ContentError& e) {
    // The name is the one given to the loader, relative to its root, and stays so when the cause
    // is a prefab file that cannot be read.
    EXPECT_EQ(e.file(), "bad.json");
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadContent,
    ::testing::Values(
        BadCase{"syntax", "{\"objects\": [\n  {\"name\": \"a\",,}\n]}", 2, "bad JSON"},
        BadCase{"unknown_type",
                "{\"objects\": [\n {\"name\": \"a\",\n  \"components\": [{\"type\": \"Nope\"}]}]}",
                3, "unknown component type \"Nope\""},
        BadCase{"unknown_field",
                "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Probe\",\n"
                " \"fields\": {\n  \"hist\": 3}}]}]}",
                3, "object \"/a\": Probe has no field \"hist\""},
        BadCase{"wrong_kind",
                "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Probe\",\n"
                " \"fields\": {\"hits\": 1,\n \"speed\": \"fast\"}}]}]}",
                3, "object \"/a\", Probe.speed: expected a number"},
        BadCase{"list_item",
                "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Probe\",\n"
                " \"fields\": {\"targets\": [\n\"/a\",\n 7]}}]}]}",
                4, "Probe.targets: expected an object path"},
        BadCase{"unknown_object_key", "{\"objects\": [{\"name\": \"a\",\n \"colour\": 1}]}", 2,
                "unknown object key \"colour\""},
        BadCase{"missing_name", "{\"objects\": [\n {\"tag\": \"x\"}]}", 2, "needs a \"name\""},
        BadCase{"missing_path",
                "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Probe\",\n"
                " \"fields\": {\"target\":\n \"/nowhere\"}}]}]}",
                2, "Probe.target: no object at \"/nowhere\""},
        BadCase{"component_ref_without_component",
                "{\"objects\": [{\"name\": \"b\"}, {\"name\": \"a\", \"components\": [{\"type\": "
                "\"Probe\",\n \"fields\": {\"peer\": \"/b\"}}]}]}",
                2, "\"/b\" has no Probe"},
        BadCase{"binding_unknown_op",
                "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Button\",\n"
                " \"fields\": {\"onClick\": [\n {\"target\": \"/a\", \"component\": \"Button\", "
                "\"call\": \"explode\"}]}}]}]}",
                3, "Button has no operation \"explode\""},
        BadCase{"binding_wrong_argument",
                "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Probe\"}, "
                "{\"type\": \"Button\",\n \"fields\": {\"onClick\": [\n {\"target\": \"/a\", "
                "\"component\": \"Probe\", \"call\": \"AddHits\", \"arg\": \"two\"}]}}]}]}",
                3, "Probe.AddHits takes a whole number, not a text"},
        BadCase{"prefab_missing",
                "{\"objects\": [\n {\"name\": \"a\",\n \"prefab\": \"gone.json\"}]}", 3,
                "prefab: gone.json:0: cannot read the file"},
        BadCase{"copy_missing", "{\"objects\": [\n {\"name\": \"a\",\n \"copy\": \"/ghost\"}]}", 3,
                "no object at \"/ghost\" to copy"},
        BadCase{"override_missing_child",
                "{\"objects\": [{\"name\": \"a\", \"prefab\": \"prefab.json\", \"override\": [\n"
                " {\"path\": \"Outer\"}]}]}",
                2, "has no child \"Outer\""},
        BadCase{"not_a_list", "{\"objects\": {}}", 1, "\"objects\" must be a list"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Content, ABadFileLeavesTheStoreUntouched) {
  engine.store().setInt("levels", 3);
  write("bad.json", "{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"Nope\"}]}]}");
  EXPECT_THROW(loadFrom(dir_.string(), "bad.json"), content::ContentError);
  // The count is still one: the failed load neither added an entry nor cleared the one set above.
  EXPECT_EQ(engine.store().entries().size(), 1u);
}

}  // namespace

namespace {

TEST_F(Content, GeneratorsFillTheirObjectAndReportErrorsAtTheirLine) {
  // The registry is shared by the whole process, so "rows" stays registered after this test.
  content::GeneratorRegistry::instance().add("rows", [](const content::GeneratorCall& call) {
    const auto& n = call.args.contains("count") ? call.args["count"] : nlohmann::json();
    // A missing count has become null and fails here like a wrong one. The type is tested before
    // get<int>(), which would otherwise throw the JSON library's own error for a text, and would
    // quietly cut 2.5 down to 2.
    if (!n.is_number_integer() || n.get<int>() < 0) call.fail("count", "count is a whole number");
    for (int i = 0; i < n.get<int>(); ++i)
      call.world.createObject("row" + std::to_string(i), &call.target);
  });
  write("rows.json", R"({"objects": [{"name": "Grid", "generate": {"type": "rows", "count": 3},
    "children": [{"name": "extra"}]}]})");
  loadFrom(dir_.string(), "rows.json");
  GameObject* grid = engine.world().findPath("/Grid");
  ASSERT_NE(grid, nullptr);
  // Three rows and the written "extra". Since row2 is at index 2, the generator ran before the
  // written children were added, which leaves "extra" last.
  ASSERT_EQ(grid->transform().childCount(), 4u);
  EXPECT_EQ(grid->transform().child(2).gameObject().name(), "row2");

  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"{\"objects\": [{\"name\": \"G\",\n \"generate\": {\"type\": \"rows\",\n \"count\": -1}}]}",
       3, "count is a whole number"},
      {"{\"objects\": [{\"name\": \"G\",\n \"generate\": {\"type\": \"maze\"}}]}", 2,
       "unknown generator \"maze\""},
  };
  for (const Case& c : cases) {
    write("bad.json", c.text);
    try {
      loadFrom(dir_.string(), "bad.json");
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const content::ContentError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Keys are names, not JSON pointers: "~" and "/" in them must still give the one content error.
TEST_F(Content, KeysThatAreNoPointersAreReportedAsKeys) {
  write("bad.json", "{\"objects\": [],\n \"~bjects\": 1}");
  try {
    loadFrom(dir_.string(), "bad.json");
    ADD_FAILURE();
  } catch (const content::ContentError& e) {
    // Compares the full text, so an error about the pointer's own syntax, which "~b" would break,
    // cannot slip through.
    EXPECT_EQ(std::string(e.what()), "bad.json:2: unknown key \"~bjects\"");
  }
}

}  // namespace
