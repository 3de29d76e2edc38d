// Fuzzes the content loader: any bytes, as a content file, either build a scene or end in one
// ContentError; nothing else may escape, crash or be undefined. Prefabs and generators named by
// the input come from the real content folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/content_error.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {
std::filesystem::path inputFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  content::registerAll();
  platform::log::setPrintLevel(platform::LogLevel::Error);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kestrova-fuzz-content-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  inputFile = dir / "input.json";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(inputFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::Engine engine;  // in memory: nothing outlives the input
  content::SceneLoader loader(KESTROVA_SOURCE_DIR "/content");
  try {
    loader.load(engine.world(), inputFile.string());
    engine.frame();  // the built scene's first hooks
  } catch (const content::ContentError&) {
  }
  return 0;
}
