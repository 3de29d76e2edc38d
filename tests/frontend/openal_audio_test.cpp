// The OpenAL backend: silent with one log line when there is no device, and, on OpenAL Soft's
// wave-file output, the game's sources really sound. Each case opens OpenAL in a process of its
// own, since OpenAL Soft reads its configuration once per process.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/al/openal_audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_recipe.h"
#include "platform/audio/wav_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/register_types.h"

namespace {

// A world with a humming source one metre in front of the listener.
struct HumScene {
  HumScene() {
    platform::registerPlatformTypes();
    platform::SoundRecipe hum;
    hum.loop = true;
    hum.frequency = 220;
    hum.volume = 0.8f;
    platform::SoundLibrary::of(engine).add("hum", platform::synthesise(hum));
    engine.world().createObject("Ear").addComponent<platform::AudioListener>();
    platform::GameObject& o = engine.world().createObject("Hum");
    o.transform().setPosition({0, 0, 1});
    source = &o.addComponent<platform::AudioSource>();
    source->clip = "hum";
    source->loop = true;
  }
  platform::Engine engine;
  platform::AudioSource* source = nullptr;
};

int silentWithoutADevice() {
  // No backend OpenAL Soft knows: no device.
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  platform::LogCapture log;
  HumScene scene;
  auto& al = scene.engine.addModule(std::make_unique<platform::OpenAlAudio>());
  scene.engine.runFrames(30);
  scene.source->stop();
  scene.source->play();
  scene.engine.runFrames(30);
  const bool ok = !al.hasDevice() && log.count("no sound device") == 1 && log.lines().size() == 1 &&
                  scene.source->isPlaying();
  return ok ? 0 : 1;
}

int soundsThroughTheWaveWriter() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kestrova-al-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto wav = dir / "out.wav";
  std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\nsample-type=int16\n"
                                        "channels=stereo\n[wave]\nfile="
                                     << wav.string() << "\n";
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  int result = 0;
  {
    HumScene scene;
    auto& al = scene.engine.addModule(std::make_unique<platform::OpenAlAudio>());
    if (!al.hasDevice()) result = 2;
    // The writer mixes in real time on its own thread: play until it has written a while.
    for (int i = 0; i < 600 && result == 0 &&
                    (!std::filesystem::exists(wav) || std::filesystem::file_size(wav) < 44100);
         ++i) {
      scene.engine.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (result == 0 && al.tracker().voices().size() != 1) result = 3;
  }  // closing the device finishes the file
  if (result == 0) {
    const platform::WavData data = platform::readWav(wav);
    int peak = 0;
    for (int16_t s : data.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (peak < 32767 / 10) result = 4;
  }
  std::filesystem::remove_all(dir);
  return result;
}

TEST(OpenAlAudioDeathTest, WithoutADeviceTheGameRunsSilentlyAfterOneLogLine) {
  EXPECT_EXIT(std::exit(silentWithoutADevice()), ::testing::ExitedWithCode(0), "");
}

TEST(OpenAlAudioDeathTest, PlaysTheSourcesOnTheDevice) {
  EXPECT_EXIT(std::exit(soundsThroughTheWaveWriter()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
