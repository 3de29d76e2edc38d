// The state-only components the bike drives (sound, lights, particles): what they hold while
// the front end that renders them is not there.

#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/light.h"
#include "platform/render/particle_effect.h"

namespace {

using namespace platform;

class StateComponents : public ::testing::Test {
 protected:
  // Has to stay above object, whose initialiser already creates something in this engine's world:
  // members are built in declaration order.
  Engine engine;
  GameObject& object = engine.world().createObject("Bike");
};

TEST_F(StateComponents, PlayOnAwakeStartsWhenShownAndHidingStops) {
  struct Case {
    bool playOnAwake;
    bool playing;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    engine.world().beginBatch();  // values set before the hooks, as content loads them
    GameObject& o = engine.world().createObject("Emitter");
    auto& sound = o.addComponent<AudioSource>();
    sound.playOnAwake = c.playOnAwake;
    auto& sparks = o.addComponent<ParticleEffect>();
    sparks.playOnAwake = c.playOnAwake;
    // The checks follow with no frame in between, so both components must have started, or stayed
    // silent, by the time the batch closes.
    engine.world().endBatch();
    EXPECT_EQ(sound.isPlaying(), c.playing);
    EXPECT_EQ(sparks.isPlaying(), c.playing);
    o.setActive(false);
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_FALSE(sparks.isPlaying());
  }
}

TEST_F(StateComponents, OperationsByNameDriveTheState) {
  auto& sound = object.addComponent<AudioSource>();
  // Set after the component was added, which may be too late to keep it silent, so stop() gives a
  // known starting state.
  sound.playOnAwake = false;
  sound.stop();
  const OpInfo* play = sound.type().op("play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->call(sound, {}), "");
  EXPECT_TRUE(sound.isPlaying());
  EXPECT_EQ(sound.type().op("stop")->call(sound, {}), "");
  EXPECT_FALSE(sound.isPlaying());
  // Goes in as a double through the field table and is read back from the float member; 1.5 is
  // exact in both.
  EXPECT_EQ(sound.type().field("pitch")->set(sound, 1.5), "");
  EXPECT_FLOAT_EQ(sound.pitch, 1.5f);

  auto& sparks = object.addComponent<ParticleEffect>();
  sparks.emissionEnabled = false;
  EXPECT_FALSE(sparks.isEmitting());
  EXPECT_EQ(sparks.type().field("emissionEnabled")->set(sparks, true), "");
  EXPECT_TRUE(sparks.isEmitting());
}

TEST_F(StateComponents, LightIsOnWhileEnabled) {
  auto& light = object.addComponent<Light>();
  EXPECT_TRUE(light.isOn());
  // Switching the light off by name has to show in the component's own enabled flag too, not just
  // in isOn().
  EXPECT_EQ(light.type().op("setOn")->call(light, false), "");
  EXPECT_FALSE(light.isOn());
  EXPECT_FALSE(light.enabled());
}

TEST_F(StateComponents, ListenerPauseIsGlobal) {
  AudioListener::setPaused(true);
  EXPECT_TRUE(AudioListener::paused);
  // The flag is static and outlives this test's engine, so it is cleared again; otherwise later
  // tests in the same process would start paused.
  AudioListener::setPaused(false);
  EXPECT_FALSE(AudioListener::paused);
}

}  // namespace
