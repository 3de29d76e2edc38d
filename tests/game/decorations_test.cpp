// Scene decorations: props that move and the material animators.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bike/Blimp.h"
#include "bike/CutoffModifier.h"
#include "bike/Dissolver.h"
#include "bike/EdgePlaneControl.h"
#include "bike/GatelingGun.h"
#include "bike/LightDotMover.h"
#include "bike/ProgressbarExample.h"
#include "bike/Rotation.h"
#include "game_types.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace {

// Gives the tests a bare engine, with no scene loaded, in which they build the few objects they
// need. The "deco" material is shared by what drawn() makes, so a component that wrote to it
// directly would show up in `shared`.
class Decorations : public ::testing::Test {
 protected:
  void SetUp() override { game::registerAllTypes(); }
  // An object drawn with a shared material, so a test sees whether its own copy changed.
  platform::GameObject& drawn(const char* name) {
    platform::GameObject& o = engine.world().createObject(name);
    o.addComponent<platform::MeshRenderer>().setSharedMaterial(shared);
    return o;
  }
  // Goes through material(), the renderer's own copy. The object must come from drawn(), since the
  // renderer is used without a null check.
  platform::Material& own(platform::GameObject& o) {
    return *o.getComponent<platform::MeshRenderer>()->material();
  }
  platform::Engine engine;
  platform::SharedMaterial shared = std::make_shared<platform::Material>("deco");
};

// A time in seconds into the cycle and the cutoff expected there.
struct DissolveCase {
  double t;
  float cutoff;
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class Dissolve : public Decorations, public ::testing::WithParamInterface<DissolveCase> {};

// cutoffAt works from the time alone, so no object is made and no frame is run.
TEST_P(Dissolve, RisesHoldsAndFallsOverSixPointFourSeconds) {
  EXPECT_NEAR(Dissolver::cutoffAt(GetParam().t), GetParam().cutoff, 1e-5);
}

// The rise takes 2 s, which is 0.5 a second. The last two points fall by 0.2 in 0.4 s, the same
// rate.
INSTANTIATE_TEST_SUITE_P(Times, Dissolve,
                         ::testing::Values(DissolveCase{0, 0}, DissolveCase{2, 1},
                                           DissolveCase{3.2, 1}, DissolveCase{4, 1},
                                           DissolveCase{6, 0.2f}, DissolveCase{6.4, 0}));

// One second is half of the 2 s rise, hence 0.5. A frame moves the cutoff by about 0.008, so the
// tolerance of 0.01 allows for being one frame early or late. The fallback of -1 makes a property
// that was never written fail.
TEST_F(Decorations, TheDissolverWritesItsOwnMaterialsCutoff) {
  platform::GameObject& o = drawn("Gate");
  o.addComponent<Dissolver>();
  engine.runFrames(60);  // 1 s
  EXPECT_NEAR(own(o).getFloat("_Cutoff", -1), 0.5f, 0.01f);
  EXPECT_FALSE(shared->hasProperty("_Cutoff"));
}

struct ProgressCase {
  float percent;
  float progress;
};

class Progress : public Decorations, public ::testing::WithParamInterface<ProgressCase> {};

// The fallback of -1 lies outside the range from 0 to 1, so a missing _Progress cannot pass for a
// clamped one.
TEST_P(Progress, IsAShareHeldWithinZeroAndOne) {
  platform::GameObject& o = drawn("Board");
  o.addComponent<ProgressbarExample>().progressPercent = GetParam().percent;
  engine.frame();
  EXPECT_FLOAT_EQ(own(o).getFloat("_Progress", -1), GetParam().progress);
}

// 40 percent becomes 0.4, while 150 and -5 are held at the ends, 1 and 0.
INSTANTIATE_TEST_SUITE_P(Percents, Progress,
                         ::testing::Values(ProgressCase{150, 1}, ProgressCase{-5, 0},
                                           ProgressCase{40, 0.4f}));

TEST_F(Decorations, CutoffAndLightDotsDriveTheirProperties) {
  platform::GameObject& sign = drawn("Sign");
  sign.addComponent<CutoffModifier>().cutoff = 0.35f;
  platform::GameObject& dots = drawn("Dots");
  dots.addComponent<LightDotMover>();
  engine.runFrames(90);
  EXPECT_FLOAT_EQ(own(sign).getFloat("_Cutoff"), 0.35f);
  // The time is read after the last frame, so the expected offset uses the same clock value as
  // that frame's update. At about 1.5 s the offset is near 0.17 in x and 0.499 in y.
  const double t = engine.time().time();
  const platform::Vec3 offset = own(dots).getTextureOffset("_AlphaMap");
  EXPECT_NEAR(offset.x, 0.5 * std::sin(0.23123 * t), 1e-5);
  EXPECT_NEAR(offset.y, 0.5 * std::sin(t), 1e-5);
}

// Six frames are 0.1 s. The spinner's 335 is 360 - 25, a turn of -250 degrees a second; the plane
// covers 4 units, 40 a second, along its own heading. With propRunning off, six more frames must
// leave it at 4.
TEST_F(Decorations, PropsTurnAndMoveWithTheFrameLength) {
  platform::World& w = engine.world();
  platform::GameObject& spinner = w.createObject("Spinner");
  spinner.addComponent<Rotation>();
  platform::GameObject& plane = w.createObject("Plane");
  plane.transform().setRotation(platform::Quat::euler(0, 90, 0));  // heading along +x
  auto& edge = w.createObject("Edge").addComponent<EdgePlaneControl>();
  edge.plane = plane;
  engine.runFrames(6);  // 0.1 s
  EXPECT_NEAR(spinner.transform().localEulerAngles().z, 335, 0.01f);
  EXPECT_NEAR(plane.transform().position().x, 4, 1e-4);
  edge.propRunning = false;
  engine.runFrames(6);
  EXPECT_NEAR(plane.transform().position().x, 4, 1e-4);
}

// Three frames are 0.05 s, so 50 degrees means 1000 degrees a second. The still and the blurred
// propeller are never shown together, and one frame is enough to swap them back.
TEST_F(Decorations, TheBlimpShowsSpinningPropellersOnlyWithItsEngineOn) {
  platform::World& w = engine.world();
  auto& blimp = w.createObject("Blimp").addComponent<Blimp>();
  platform::GameObject& still = w.createObject("Prop1");
  platform::GameObject& blurred = w.createObject("Prop1Blured");
  blimp.prop1 = still;
  blimp.prop1Blured = blurred;
  blimp.engenOn = true;
  engine.runFrames(3);  // 50 degrees
  EXPECT_FALSE(still.activeSelf());
  EXPECT_TRUE(blurred.activeSelf());
  EXPECT_NEAR(blurred.transform().localEulerAngles().x, 50, 0.01f);
  blimp.engenOn = false;
  engine.frame();
  EXPECT_TRUE(still.activeSelf());
  EXPECT_FALSE(blurred.activeSelf());
}

// A gun with a barrel and a flash as children, stepped in frames of 0.01 s so that the waits of
// its firing routine can be counted in letters.
class Gun : public Decorations {
 protected:
  void SetUp() override {
    // The base registers the game's types, so it goes before the gun is built.
    Decorations::SetUp();
    platform::World& w = engine.world();
    platform::GameObject& o = w.createObject("Gun");
    barrel = &w.createObject("Barrel", &o);
    flash = &w.createObject("Flash", &o);
    flash->setActive(false);
    gun = &o.addComponent<GatelingGun>();
    gun->barrel = *barrel;
    gun->flash = *flash;
    gun->fireSpeed = 0.1f;
    gun->spinSpeed = 600;
  }
  // One letter a frame: 'F' while the flash shows.
  std::string run(int frames) {
    std::string s;
    for (int i = 0; i < frames; ++i) {
      // The frame length is given by hand, and the flash is read once the frame is over.
      engine.frame(0.01f);
      s += flash->activeSelf() ? 'F' : '.';
    }
    return s;
  }
  platform::GameObject* barrel = nullptr;
  platform::GameObject* flash = nullptr;
  GatelingGun* gun = nullptr;
};

TEST_F(Gun, FlashesEveryFireSpeedPlusAFlashWhileFiring) {
  EXPECT_EQ(run(3), "...");  // created idle: the first routine ended at once
  // The three idle frames above have already set startGunFiring, so the first flash comes in the
  // first firing frame.
  gun->gunFiring = true;
  const std::string s = run(45);
  // 0.05 s on, 0.1 s off, in frames of 0.01 s (a wait ends in the frame that reaches it).
  std::vector<size_t> starts, lengths;
  // A flash starts at an 'F' that opens the string or follows a '.'.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == 'F' && (i == 0 || s[i - 1] == '.')) starts.push_back(i);
  for (size_t st : starts) lengths.push_back(s.find('.', st) - st);
  // With starts about 16 frames apart, at 0, 16 and 32, the fourth would fall at 48, past the 45
  // frames run. The third flash also ends inside the string, so its length can be measured.
  ASSERT_EQ(starts.size(), 3u) << s;
  EXPECT_EQ(starts[0], 0u);
  for (size_t n : lengths) EXPECT_TRUE(n == 5 || n == 6) << s;
  for (size_t k = 1; k < starts.size(); ++k) EXPECT_NEAR(starts[k] - starts[k - 1], 16, 1) << s;
  // 600 degrees a second for 0.45 s is 270. The idle frames add nothing; had the barrel turned in
  // them too, it would stand at 288.
  EXPECT_NEAR(barrel->transform().localEulerAngles().z, std::fmod(600 * 0.45f, 360.0f), 0.5f);
}

TEST_F(Gun, FiringFromTheStartWaitsForAnIdleFrame) {
  // Never idle, so startGunFiring was never set: no flash until the gun has rested a frame.
  gun->gunFiring = true;
  EXPECT_EQ(run(3), "...");
  // A single idle frame is enough to set startGunFiring.
  gun->gunFiring = false;
  run(1);
  gun->gunFiring = true;
  EXPECT_EQ(run(1), "F");
}

TEST_F(Gun, SwitchedOffDuringAFlashHidesItAndFlashesNoMore) {
  // Rests the gun for a frame so that the flash can start at once.
  run(1);
  gun->gunFiring = true;
  EXPECT_EQ(run(2), "FF");
  gun->gunFiring = false;
  const std::string s = run(30);
  // The flash ends with its 0.05 s and the routine ends at its next start.
  EXPECT_TRUE(s.rfind("FFF...", 0) == 0 || s.rfind("FFFF...", 0) == 0) << s;
  // At most four frames of the flash remain after the two already seen, so from index 5 on no 'F'
  // may appear.
  EXPECT_EQ(s.find('F', 5), std::string::npos) << s;
  EXPECT_TRUE(gun->startGunFiring);
  // Firing again starts the flashes on the next frame.
  gun->gunFiring = true;
  EXPECT_EQ(run(1), "F");
}

}  // namespace
