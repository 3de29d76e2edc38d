// The game's sounds file: every clip the content names is made, and bad recipes are refused with
// the file and line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "content/content_error.h"
#include "content/sound_recipes.h"
#include "platform/audio/sound_library.h"
#include "platform/core/engine.h"

namespace {

TEST(SoundRecipes, EveryClipTheContentPlaysIsMade) {
  platform::Engine engine;
  const auto report = content::loadSounds(engine, KESTROVA_SOURCE_DIR "/content");
  auto& library = platform::SoundLibrary::of(engine);
  EXPECT_EQ(report.clips, library.names().size());
  // Clip names in the content files: sources, the surface table, the police siren.
  std::set<std::string> named = {"squeal-tarmac", "roll-tarmac", "squeal-dirt",
                                 "roll-dirt",     "siren-wail",  "siren-yelp",
                                 "start-beep",    "start-go",    "click"};
  // Only names made of lower-case letters and hyphens are collected. Capture group 1 holds the
  // name without its quotes.
  const std::regex clip("\"clip\": *\"([a-z-]+)\"");
  for (const auto& e :
       std::filesystem::recursive_directory_iterator(KESTROVA_SOURCE_DIR "/content")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream f(e.path());
    // The default-constructed second iterator marks the end of the stream, so the whole file is
    // read. The regex matches point into this string, so it must outlive the loop below.
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    for (std::sregex_iterator m(text.begin(), text.end(), clip), end; m != end; ++m)
      named.insert((*m)[1]);
  }
  for (const std::string& n : named) {
    auto c = library.find(n);
    // The fatal check stops the test before a missing clip is dereferenced on the next line.
    ASSERT_NE(c, nullptr) << n;
    EXPECT_GT(c->samples.size(), 100u) << n;
  }
  for (const char* loop : {"engine-idle", "engine-low", "engine-high", "nitro", "siren-wail"})
    EXPECT_TRUE(library.find(loop)->loopable) << loop;
}

// `text` is a whole sounds file, `line` counts from 1, and `says` need only be a part of the error
// message.
struct BadCase {
  const char* text;
  int line;
  const char* says;
};

class BadRecipes : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadRecipes, NameTheFileAndLine) {
  // The process id keeps test processes that run at the same time from writing to each other's
  // file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("kestrova-sounds-" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the loader opens the file.
  std::ofstream(file) << GetParam().text;
  try {
    content::loadSoundRecipes(file, "sounds.json");
    FAIL() << "accepted";
  } catch (const content::ContentError& e) {
    EXPECT_EQ(e.line(), GetParam().line) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
  }
  std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadRecipes,
    ::testing::Values(
        BadCase{"{\"clips\": {\n \"a\": {\"kind\": \"tone\",\n  \"pitch\": 2}}}", 3,
                "unknown recipe key \"pitch\""},
        BadCase{"{\"clips\": {\n \"a\": {\"kind\": \"whistle\"}}}", 2, "\"kind\" is one of"},
        BadCase{"{\"clips\": {\n \"a\": {\n  \"seconds\": 0}}}", 3, "0 to 60"},
        BadCase{"{\"clips\": {\n \"a\": {\n  \"harmonics\": [1, \"x\"]}}}", 3, "expected a number"},
        BadCase{"{\"sounds\": {}}", 1, "a sounds file is"}));

}  // namespace
