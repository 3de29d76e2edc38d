/*
 * Turns the JSON sounds file into clips in the engine's SoundLibrary. loadSounds drives it:
 * loadSoundRecipes parses and checks the whole file first, and only then is each recipe
 * synthesised and added, so bad content stops the load before the library has changed. The small
 * readers carry a JSON pointer that grows with each step down the document, which lets a failure
 * be reported at the value that caused it.
 */
#include "content/sound_recipes.h"

#include <stdexcept>

#include "content/json_document.h"
#include "platform/audio/sound_library.h"
#include "platform/core/cpu_clock.h"
#include "platform/core/log.h"

namespace content {

namespace {

using Ptr = nlohmann::json::json_pointer;

// Whole numbers pass as well as fractions, so 3 and 3.5 are both accepted.
float number(const JsonDocument& doc, const nlohmann::json& v, const Ptr& at) {
  if (!v.is_number()) doc.fail(at, "expected a number");
  return v.get<float>();
}

// The index is added to the pointer, so a bad third entry of "notes" is reported at notes/2. An
// empty list is accepted and gives an empty vector.
std::vector<float> numbers(const JsonDocument& doc, const nlohmann::json& v, const Ptr& at) {
  if (!v.is_array()) doc.fail(at, "expected a list of numbers");
  std::vector<float> out;
  for (size_t i = 0; i < v.size(); ++i) out.push_back(number(doc, v[i], at / i));
  return out;
}

// Keys that are absent keep the defaults of SoundRecipe. The seed passed in is a default too: a
// "seed" key in the file replaces it.
platform::SoundRecipe recipe(const JsonDocument& doc, const nlohmann::json& j, const Ptr& at,
                             uint32_t seed) {
  if (!j.is_object()) doc.fail(at, "a clip's recipe is an object");
  platform::SoundRecipe r;
  r.seed = seed;
  for (const auto& [key, v] : j.items()) {
    const Ptr p = at / key;
    // Maps each key to its field in r, so all plain numbers share one branch. A new float field
    // needs an entry here, or its key is refused as unknown.
    std::map<std::string, float*> floats{{"seconds", &r.seconds},
                                         {"volume", &r.volume},
                                         {"attack", &r.attack},
                                         {"release", &r.release},
                                         {"frequency", &r.frequency},
                                         {"highFrequency", &r.highFrequency},
                                         {"endFrequency", &r.endFrequency},
                                         {"roughness", &r.roughness},
                                         {"vibrato", &r.vibrato},
                                         {"vibratoRate", &r.vibratoRate},
                                         {"noise", &r.noise},
                                         {"lowCut", &r.lowCut},
                                         {"highCut", &r.highCut},
                                         {"crackle", &r.crackle},
                                         {"noteSeconds", &r.noteSeconds},
                                         {"decay", &r.decay},
                                         {"rate", &r.rate}};
    if (auto f = floats.find(key); f != floats.end()) {
      *f->second = number(doc, v, p);
    } else if (key == "kind") {
      if (!v.is_string() || !platform::knownSoundKind(v.get<std::string>()))
        doc.fail(p, "\"kind\" is one of \"tone\", \"noise\", \"chime\", \"siren\", \"thud\"");
      r.kind = v.get<std::string>();
    } else if (key == "loop") {
      if (!v.is_boolean()) doc.fail(p, "expected true or false");
      r.loop = v.get<bool>();
    } else if (key == "seed") {
      // Refuses negative numbers and fractions, such as -1 and 2.5.
      if (!v.is_number_unsigned()) doc.fail(p, "expected a whole number");
      r.seed = v.get<uint32_t>();
    } else if (key == "harmonics") {
      r.harmonics = numbers(doc, v, p);
    } else if (key == "notes") {
      r.notes = numbers(doc, v, p);
    } else {
      // A misspelt key stops the load instead of silently leaving a default in place.
      doc.fail(p, "unknown recipe key \"" + key + "\"");
    }
  }
  // Checked after the loop, so the limits hold for defaults as well as for values from the file. A
  // length of exactly 0 is refused and 60 is accepted.
  if (!(r.seconds > 0 && r.seconds <= 60)) doc.fail(at / "seconds", "a length from 0 to 60 s");
  if (!(r.volume >= 0 && r.volume <= 1)) doc.fail(at / "volume", "a level from 0 to 1");
  return r;
}

}  // namespace

std::map<std::string, platform::SoundRecipe> loadSoundRecipes(const std::filesystem::path& file,
                                                              const std::string& shownName) {
  JsonDocument doc = JsonDocument::load(file, shownName);
  const auto& root = doc.root();
  // The order of these tests matters: indexing a const JSON object by a key it lacks is undefined,
  // so contains has to come before root["clips"].
  if (!root.is_object() || !root.contains("clips") || !root["clips"].is_object())
    doc.fail(Ptr(), "a sounds file is {\"clips\": {\"name\": {recipe}, ...}}");
  for (const auto& [k, v] : root.items())
    if (k != "clips") doc.fail(Ptr("/" + k), "unknown key \"" + k + "\"");
  std::map<std::string, platform::SoundRecipe> out;
  for (const auto& [name, j] : root["clips"].items()) {
    // Each clip's noise is seeded by its name, so adding a clip changes no other.
    uint32_t seed = 2166136261u;
    // FNV-1a over the bytes of the name; unsigned arithmetic wraps on overflow, which the hash
    // relies on. The cast keeps bytes above 127 from being sign-extended, so a name gives the same
    // seed whether char is signed or not.
    for (char c : name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    out[name] = recipe(doc, j, Ptr("/clips") / name, seed);
  }
  return out;
}

SoundLoadReport loadSounds(platform::Engine& engine, const std::filesystem::path& contentRoot) {
  const auto recipes = loadSoundRecipes(contentRoot / "sounds.json", "sounds.json");
  // The clock starts after the file has been read, so the reported time covers synthesis and
  // adding to the library but no parsing.
  const double start = platform::threadCpuSeconds();
  SoundLoadReport report;
  auto& library = platform::SoundLibrary::of(engine);
  for (const auto& [name, r] : recipes) {
    platform::SoundClip clip = platform::synthesise(r);
    // The length has to be read before the clip is moved into the library.
    report.audio += clip.seconds();
    library.add(name, std::move(clip));
    ++report.clips;
  }
  report.seconds = platform::threadCpuSeconds() - start;
  platform::log::debug("synthesised {} sound clips ({:.1f} s of sound) in {:.0f} ms", report.clips,
                       report.audio, report.seconds * 1000);
  return report;
}

}  // namespace content
