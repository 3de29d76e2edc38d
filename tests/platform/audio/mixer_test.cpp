// Who is heard and how: the voice tracker's loudness and cap, one-shots ending, the global pause,
// and the software mixer's output.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "audio_analysis.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/headless_audio.h"
#include "platform/audio/software_mixer.h"
#include "platform/audio/sound_recipe.h"
#include "platform/audio/wav_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/register_types.h"

namespace {

// Gives each test an engine with a listener and two clips, an endless hum and a short beep. Tests
// add the audio module they need themselves, then start sources through source() and run frames.
class Mixing : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registerPlatformTypes();
    // The pause is static and outlives the engine, so it is cleared before each test and again
    // after it; a failed ASSERT may leave a test while still paused.
    platform::AudioListener::setPaused(false);
    platform::SoundRecipe hum;
    hum.loop = true;
    hum.frequency = 100;
    hum.seconds = 1;
    library().add("hum", platform::synthesise(hum));
    // Copies the hum, so the beep differs only in ending after 0.1 s.
    platform::SoundRecipe beep = hum;
    beep.loop = false;
    beep.seconds = 0.1f;
    library().add("beep", platform::synthesise(beep));
    ear = &engine.world().createObject("Ear").addComponent<platform::AudioListener>();
  }
  void TearDown() override { platform::AudioListener::setPaused(false); }
  platform::SoundLibrary& library() { return platform::SoundLibrary::of(engine); }
  // The source is already playing when it is returned. Callers still set mute or pitch on it,
  // which works because nothing is mixed until the next frame.
  platform::AudioSource& source(const char* clip, platform::Vec3 at, bool loop = true) {
    platform::GameObject& o = engine.world().createObject(clip);
    o.transform().setPosition(at);
    auto& s = o.addComponent<platform::AudioSource>();
    s.clip = clip;
    s.loop = loop;
    s.play();
    return s;
  }
  platform::Engine engine;
  platform::AudioListener* ear = nullptr;
};

TEST_F(Mixing, TheQuietestAreDroppedWhenThereAreMoreSourcesThanVoices) {
  auto& headless = engine.addModule(std::make_unique<platform::HeadlessAudio>(2));
  auto& near = source("hum", {0, 0, 3});
  auto& far = source("hum", {0, 0, 60});
  auto& middle = source("hum", {0, 0, 12});
  // The closest source of all: if mute were ignored it would take one of the two voices. It still
  // counts as playing, hence 4 below.
  auto& muted = source("hum", {0, 0, 1});
  muted.mute = true;
  engine.frame();
  const auto& voices = headless.tracker().voices();
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[0].source, &near);
  EXPECT_EQ(voices[1].source, &middle);
  EXPECT_EQ(headless.tracker().playingCount(), 4u);
  // Full volume up to the reference distance, then falling as 1 / distance.
  EXPECT_FLOAT_EQ(voices[0].gain, 1);
  // 0.5 at distance 12 is 6 / 12, so the reference distance is 6 and the source at 3 lies within
  // it.
  EXPECT_FLOAT_EQ(voices[1].gain, 0.5f);
  (void)far;
}

TEST_F(Mixing, AOneShotStopsWhenItsClipRunsOutAndAPauseHoldsIt) {
  engine.addModule(std::make_unique<platform::HeadlessAudio>());
  auto& beep = source("beep", {0, 0, 0}, false);
  auto& hum = source("hum", {0, 0, 0});
  engine.frame();
  platform::AudioListener::setPaused(true);
  // Five times the beep's length, so it would have ended long ago if the pause did not stop its
  // clock.
  engine.runFrames(30);  // half a second, paused
  EXPECT_TRUE(beep.isPlaying());
  platform::AudioListener::setPaused(false);
  // 7 / 60 s is just over the beep's 0.1 s, even without the frame played before the pause.
  engine.runFrames(7);  // 0.117 s
  EXPECT_FALSE(beep.isPlaying());
  EXPECT_TRUE(hum.isPlaying());  // loops go on
}

TEST_F(Mixing, NothingPlayingIsExactSilenceAndSoIsAPause) {
  auto& mixer = engine.addModule(std::make_unique<platform::SoftwareMixer>());
  engine.runFrames(30);
  source("hum", {0, 0, 2});
  platform::AudioListener::setPaused(true);
  engine.runFrames(30);
  // 60 frames at 60 per second make 44100 samples for each of two channels: the mixer writes zeros
  // while idle or paused instead of writing nothing, so its output keeps pace with time.
  ASSERT_EQ(mixer.samples().size(), 2u * 44100);  // one second of stereo
  for (int16_t s : mixer.samples()) ASSERT_EQ(s, 0);
  platform::AudioListener::setPaused(false);
  engine.runFrames(30);
  // Skips the silent first second, which would pull the level down.
  const auto heard = testaudio::channel(mixer.samples(), 2, 0, 44100);
  EXPECT_GT(testaudio::rms(heard), 0.05f);
}

// Pitch scales the playback rate, so hz is the hum's 100 Hz times pitch: 2.4 gives 240.
struct PitchCase {
  float pitch;
  float hz;
};

class MixedPitch : public Mixing, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(MixedPitch, ResamplesTheClip) {
  auto& mixer = engine.addModule(std::make_unique<platform::SoftwareMixer>());
  source("hum", {0, 0, 2}).pitch = GetParam().pitch;
  engine.runFrames(30);
  // Leaves out the first 0.1 s, so the start of the sound does not disturb the measurement; 0.4 s
  // remain.
  const auto x = testaudio::channel(mixer.samples(), 2, 0, 4410);
  EXPECT_NEAR(testaudio::fundamental(x, 44100, 40, 500), GetParam().hz, GetParam().hz * 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Pitches, MixedPitch,
                         ::testing::Values(PitchCase{1, 100}, PitchCase{1.5f, 150},
                                           PitchCase{2.4f, 240}));

TEST_F(Mixing, ASourceToTheRightIsLouderOnTheRight) {
  auto& mixer = engine.addModule(std::make_unique<platform::SoftwareMixer>());
  // About 4.1 away, inside the reference distance of 6, so distance does not weaken the sound and
  // the difference comes from panning.
  source("hum", {4, 0, 1});
  engine.runFrames(30);
  const auto left = testaudio::channel(mixer.samples(), 2, 0, 4410);
  const auto right = testaudio::channel(mixer.samples(), 2, 1, 4410);
  EXPECT_GT(testaudio::rms(right), 2 * testaudio::rms(left));
}

TEST(WavFile, RoundTripsAndRefusesWhatIsNotPcm) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kestrova-wav-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Three stereo frames that include both ends of the 16-bit range, where a wrong sign or scale
  // would show.
  platform::WavData d{22050, 2, {0, 1, -1, 32767, -32768, 7}};
  platform::writeWav(dir / "a.wav", d);
  const platform::WavData back = platform::readWav(dir / "a.wav");
  EXPECT_EQ(back.sampleRate, 22050);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.samples, d.samples);
  // Has the RIFF and WAVE marks but no format or data chunk, so checking the marks alone is not
  // enough to refuse it.
  std::ofstream(dir / "b.wav") << "RIFF....WAVEjunk";
  EXPECT_THROW(platform::readWav(dir / "b.wav"), std::runtime_error);
  EXPECT_THROW(platform::readWav(dir / "missing.wav"), std::runtime_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
