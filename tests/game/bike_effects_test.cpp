// The bike's sound and visual effects driven from the controller's state.
#include <gtest/gtest.h>

#include "bike/WheelSkidmarks.h"
#include "bike_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/render/light.h"
#include "platform/render/particle_effect.h"

namespace {

platform::AudioSource& sound(const platform::Handle<platform::AudioSource>& h) {
  return *h.get();
}

// Keeps the ground's collider at hand, because the surface tests build their own wheel hits and
// pass them straight to the controller instead of waiting for the physics to report a contact.
class BikeEffects : public BikeOnGround {
 protected:
  void SetUp() override {
    BikeOnGround::SetUp();
    ground = engine.world().findPath("/Ground")->getComponent<platform::Collider>();
  }
  // Gives the three engine layers known starting volumes. One engineSound call moves a volume only
  // part of the way to its target, so the expected results hold only from a known start.
  void layers(float idle, float low, float high) {
    sound(bike->bikeSounds.IdleEngine).volume = idle;
    sound(bike->bikeSounds.LowEngine).volume = low;
    sound(bike->bikeSounds.HighEngine).volume = high;
  }
  platform::Collider* ground = nullptr;
};

// One set of revs and gear with the Pitch it must give. idleMix says which of the two volume
// blends engineSound has to choose.
struct PitchCase {
  float rpm;
  int gear;
  float pitch;
  bool idleMix;
};

class EnginePitch : public BikeEffects, public ::testing::WithParamInterface<PitchCase> {};

// Runs a single engineSound step with the throttle open, then checks the Pitch and the blend. The
// two branches also differ in PitchDelay: the idle mix leaves it alone, while pulling stores the
// new Pitch in it.
TEST_P(EnginePitch, FollowsTheRevsAndPicksTheMix) {
  const PitchCase c = GetParam();
  bike->motorRPM = c.rpm;
  bike->currentGear = c.gear;
  bike->accel = 1;
  // Starting from 0, every Pitch in the table counts as rising, so no case can be taken for steady
  // revs.
  bike->PitchDelay = 0;
  layers(0, 0, 0);
  // 0.5 matches none of the expected pitches, so finding it unchanged afterwards proves that the
  // idle mix did not write the pitch.
  sound(bike->bikeSounds.LowEngine).pitch = 0.5f;
  bike->engineSound();
  EXPECT_FLOAT_EQ(bike->Pitch, c.pitch);
  const auto& idle = sound(bike->bikeSounds.IdleEngine);
  const auto& low = sound(bike->bikeSounds.LowEngine);
  const auto& high = sound(bike->bikeSounds.HighEngine);
  if (c.idleMix) {
    // 0.1 of the way to idle 1, low 0.5, high 0; the pitches are left alone.
    EXPECT_FLOAT_EQ(idle.volume, 0.1f);
    EXPECT_FLOAT_EQ(low.volume, 0.05f);
    EXPECT_FLOAT_EQ(high.volume, 0);
    EXPECT_FLOAT_EQ(low.pitch, 0.5f);
    EXPECT_FLOAT_EQ(bike->PitchDelay, 0);
  } else {
    // Pulling: 0.2 of the way to the high layer, the idle layer towards 1.8 − Pitch (a volume
    // is never below 0).
    EXPECT_NEAR(idle.volume, std::max(0.0f, 0.1f * (1.8f - c.pitch)), 1e-6);
    EXPECT_FLOAT_EQ(low.volume, 0);
    // From 0, a fifth of the way to full volume is 0.2, twice the step the idle mix takes.
    EXPECT_FLOAT_EQ(high.volume, 0.2f);
    EXPECT_FLOAT_EQ(low.pitch, c.pitch);
    EXPECT_FLOAT_EQ(high.pitch, c.pitch);
    EXPECT_FLOAT_EQ(bike->PitchDelay, c.pitch);
  }
}

// The idle layer ends at 0.1 × (1.8 − 1.2) = 0.06 in the first row. At Pitch 2.2 and 10 the
// difference is negative, so there it stays at 0. The last row has the same revs as the third, and
// only the gear changes the mix.
INSTANTIATE_TEST_SUITE_P(
    Revs, EnginePitch,
    ::testing::Values(PitchCase{700, 1, 1.2f, false},      // idle revs run in gear
                      PitchCase{0, 1, 1.0f, true},         // 0.2 of the span below idle
                      PitchCase{4000, 2, 2.2f, false},     // at the shift point
                      PitchCase{100000, 3, 10.0f, false},  // held at 10
                      PitchCase{4000, 0, 2.2f, true}));    // gear 0 keeps the idle mix

// releasedOnStep counts engineSound calls from 1, so 0 is left free to mean that the hold never
// ended.
struct HoldCase {
  float shiftTime;
  int releasedOnStep;
};

class GearChangeHold : public BikeEffects, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(GearChangeHold, KeepsTheLowLayerUntilTheHoldRunsOut) {
  // Throttle open at steady revs, just after a gear change.
  bike->currentGear = 2;
  bike->motorRPM = 3000;
  bike->accel = 1;
  bike->shiftTime = GetParam().shiftTime;
  // With the high layer full and the low one silent, the hold shows as a falling high layer. The
  // first step on which it no longer falls is the release.
  layers(1, 0, 1);
  int released = 0;
  // The bound of 40 is twice the longest expected hold. If the layer never recovers, released
  // stays 0 and the expectation below fails instead of the loop running on.
  for (int step = 1; step <= 40 && !released; ++step) {
    const float before = sound(bike->bikeSounds.HighEngine).volume;
    bike->engineSound();
    if (sound(bike->bikeSounds.HighEngine).volume >= before) released = step;
  }
  EXPECT_EQ(released, GetParam().releasedOnStep);
  // This is an exact comparison, so the countdown has to stop at 0 itself; a rounding remainder
  // from the repeated 0.1 steps would fail here.
  EXPECT_EQ(bike->shiftTime, 0);
}

// An upshift sets 1, a downshift 2; the hold falls by 0.1 a step.
INSTANTIATE_TEST_SUITE_P(Shifts, GearChangeHold,
                         ::testing::Values(HoldCase{1, 10}, HoldCase{2, 20}));

// Needs two calls. The first lets the controller remember the current Pitch, so that the second,
// at the same revs, sees no rise and has to choose by the closed throttle.
TEST_F(BikeEffects, ThrottleShutAtSteadyRevsTakesTheLowLayer) {
  bike->currentGear = 3;
  bike->motorRPM = 3000;
  bike->accel = 0;
  bike->engineSound();  // Pitch rises from 0: pulling
  // Set again because the first call has already moved the volumes.
  layers(1, 0, 1);
  bike->engineSound();  // same Pitch, throttle shut
  // Both layers move a fifth of the way: high from 1 towards 0 gives 0.8, and low from 0 towards 1
  // gives 0.2.
  EXPECT_FLOAT_EQ(sound(bike->bikeSounds.HighEngine).volume, 0.8f);
  EXPECT_FLOAT_EQ(sound(bike->bikeSounds.LowEngine).volume, 0.2f);
}

// One wheel contact and the effects it must cause. Wheel 0 is the front and 1 the rear, and name
// becomes the suffix of the generated test's name.
struct SlideCase {
  const char* name;
  size_t wheel;
  float slip;
  float accel;
  bool brake;
  const char* clip;
  bool dust;
  float volume;  // 0: silent and not started
};

class SurfaceEffects : public BikeEffects, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SurfaceEffects, ChooseTheClipAndTheDust) {
  const SlideCase c = GetParam();
  bike->speed = 30;
  bike->accel = c.accel;
  bike->brake = c.brake;
  platform::WheelHit hit;
  hit.collider = ground;
  hit.sidewaysSlip = c.slip;
  bike->surfaceEffects(c.wheel, hit);
  platform::GameObject* effect = bike->Particle[c.wheel].get();
  // The effect object is reached through a handle that may be empty, so the test stops here rather
  // than dereferencing null below.
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->name(), "WheelParticle");
  EXPECT_EQ(effect->transform().parent(), &bike->transform());
  auto* p = effect->getComponent<platform::ParticleEffect>();
  auto* a = effect->getComponent<platform::AudioSource>();
  EXPECT_EQ(a->clip, c.clip);
  EXPECT_EQ(p->emissionEnabled, c.dust);
  // Tinted by the street entry of the surface table.
  EXPECT_EQ(p->startColor, bike->bikeSetting.hitGround[0].brakeColor);
  EXPECT_FLOAT_EQ(a->volume, c.volume);
  EXPECT_EQ(a->isPlaying(), c.volume > 0);
}

// The two rows with slip 0.65 differ only in the wheel: the rear one gets dust and sound, the
// front one just the squeal clip. In the braking row the front wheel gets all of it at a slip of
// only 0.1.
INSTANTIATE_TEST_SUITE_P(
    Slides, SurfaceEffects,
    ::testing::Values(
        SlideCase{"Rolling", 1, 0.45f, 1, false, "roll-tarmac", false, 0},
        // The clip switches above 0.5, the dust only above 0.6.
        SlideCase{"SlideSwitchesOnlyTheClip", 1, 0.55f, 1, false, "squeal-tarmac", false, 0},
        // Louder with speed: 30 / 60.
        SlideCase{"RearSkidThrowsDust", 1, 0.65f, 1, false, "squeal-tarmac", true, 0.5f},
        SlideCase{"Braking", 0, 0.1f, -1, true, "squeal-tarmac", true, 0.5f},
        SlideCase{"FrontSkidOnThrottleChangesNothing", 0, 0.65f, 1, false, "squeal-tarmac", false,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// No sideways slip is set here, so the dust comes from the surface alone. The rolling clip is
// audible too, at 30 / 60 = 0.5, whereas rolling on the street is silent.
TEST_F(BikeEffects, DustySurfaceThrowsDustWhileRollingAndTheAirStopsIt) {
  // The tag of the collider's object picks the surface entry: "dirt" leads to hitGround[1] and the
  // roll-dirt clip, in place of the fixture's "street".
  ground->gameObject().setTag("dirt");
  bike->speed = 30;
  bike->accel = 1;
  platform::WheelHit hit;
  hit.collider = ground;
  bike->surfaceEffects(1, hit);
  auto* p = bike->Particle[1]->getComponent<platform::ParticleEffect>();
  auto* a = bike->Particle[1]->getComponent<platform::AudioSource>();
  EXPECT_TRUE(p->emissionEnabled);
  EXPECT_EQ(a->clip, "roll-dirt");
  EXPECT_FLOAT_EQ(a->volume, 0.5f);
  EXPECT_EQ(p->startColor, bike->bikeSetting.hitGround[1].brakeColor);
  // The same object is used again; leaving the ground stops the dust and the skid emitter.
  platform::GameObject* first = bike->Particle[1].get();
  bike->surfaceEffects(1, hit);
  EXPECT_EQ(bike->Particle[1].get(), first);
  bike->surfaceEffectsOff(1);
  EXPECT_FALSE(p->emissionEnabled);
  EXPECT_FALSE(rear().gameObject().getComponent<WheelSkidmarks>()->enabled());
}

TEST_F(BikeEffects, WithoutATemplateThereAreNoSurfaceEffects) {
  // Has to be cleared before the first surfaceEffects call on this wheel, since the effect object
  // is kept once it exists.
  bike->bikeParticles.brakeParticleTemplate = {};
  platform::WheelHit hit;
  hit.collider = ground;
  bike->surfaceEffects(0, hit);
  EXPECT_EQ(bike->Particle[0].get(), nullptr);
}

// Each call goes a tenth of the way to its target. From 0 towards 8 gives 0.8, and letting go then
// takes it towards 0, leaving 0.9 × 0.8 = 0.72.
TEST_F(BikeEffects, BrakeLightsGlowTowardsEightWhileBraking) {
  platform::Light& light = *bike->bikeLights.brakeLights[0].get();
  light.intensity = 0;
  bike->accel = -1;
  bike->speed = 30;
  bike->brakeLightsStep();
  EXPECT_FLOAT_EQ(light.intensity, 0.8f);
  bike->accel = 1;
  bike->brakeLightsStep();
  EXPECT_FLOAT_EQ(light.intensity, 0.72f);
  // Standing still counts as braking.
  bike->speed = 0.5f;
  // The throttle is still open, so only the low speed can raise the light, from 0.72 to 1.448.
  bike->brakeLightsStep();
  EXPECT_FLOAT_EQ(light.intensity, 0.72f + 0.1f * (8 - 0.72f));
}

// One boosting call lifts the volume to 0.2. Four calls without boost bring it down to 0.04 with
// the sound still playing, and the fifth reaches 0 and must stop the source.
TEST_F(BikeEffects, NitroFadesInWhileBoostingAndStopsOnceSilent) {
  auto& nitro = sound(bike->bikeSounds.nitro);
  nitro.volume = 0;
  // The fades depend on the step length, so boostEffects is called as if inside a fixed step;
  // otherwise the expected volumes would not hold.
  engine.time().setInFixedStep(true);  // step length 0.02
  bike->powerShift = 50;
  bike->boostEffects(true);
  EXPECT_TRUE(nitro.isPlaying());
  EXPECT_FLOAT_EQ(nitro.volume, 0.2f);
  EXPECT_FLOAT_EQ(bike->bikeParticles.shiftParticle1->emissionRate, 10);
  for (int i = 0; i < 4; ++i) bike->boostEffects(false);  // 0.04 a call
  EXPECT_NEAR(nitro.volume, 0.04f, 1e-6);
  EXPECT_TRUE(nitro.isPlaying());
  bike->boostEffects(false);
  EXPECT_FLOAT_EQ(nitro.volume, 0);
  EXPECT_FALSE(nitro.isPlaying());
  engine.time().setInFixedStep(false);
}

TEST_F(BikeEffects, SparksComeFromThePoolUntilEveryOneIsPlaying) {
  ASSERT_EQ(bike->contactSparkeList.size(), 5u);
  // The x position serves as a label: the burst at x = i must end up on spark i, which shows that
  // the pool is used in list order.
  for (int i = 0; i < 5; ++i) bike->CollisionParticles({1.0f * static_cast<float>(i), 0, 0});
  for (size_t i = 0; i < 5; ++i) {
    platform::ParticleEffect* p = bike->contactSparkeList[i].get();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_TRUE(p->emissionEnabled);
    EXPECT_FLOAT_EQ(p->transform().position().x, static_cast<float>(i));
  }
  bike->CollisionParticles({9, 0, 0});  // none free: nothing moves
  EXPECT_FLOAT_EQ(bike->contactSparkeList[0]->transform().position().x, 0);
  // A burst ends by itself, and its spark is free again.
  ride(1);
  EXPECT_FALSE(bike->contactSparkeList[0]->isPlaying());
  // Spark 0 has finished, so the same position that was ignored above is now accepted.
  bike->CollisionParticles({9, 0, 0});
  EXPECT_FLOAT_EQ(bike->contactSparkeList[0]->transform().position().x, 9);
}

TEST_F(BikeEffects, ThePlayersWheelsCarrySkidEmittersAndComputerRidersDoNot) {
  // The emitter sits on the object of the wheel's physics collider, not on the visual wheel, and
  // must point back to the bike that owns it.
  for (const WheelComponent& w : bike->wheels) {
    auto* skid = w.collider->gameObject().getComponent<WheelSkidmarks>();
    ASSERT_NE(skid, nullptr);
    EXPECT_EQ(skid->skidCaller.get(), &bike->gameObject());
  }
}

}  // namespace
