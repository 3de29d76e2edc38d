/*
 * Checks how Input turns key writes into per-frame state. setKey only queues a change; the next
 * engine frame applies it and decides which keys count as just pressed or just released. Axes and
 * named buttons are then read from that state, so a test writes, steps a frame and only then
 * reads.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"

using namespace platform;

namespace {

TEST(Input, KeyEdgesLastOneFrame) {
  Engine e;
  Input& in = Input::of(e);
  in.setKey(Key::PageUp, true);
  EXPECT_FALSE(in.getKey(Key::PageUp)) << "a backend write waits for the next frame";
  e.frame();
  EXPECT_TRUE(in.getKeyDown(Key::PageUp));
  e.frame();
  EXPECT_TRUE(in.getKey(Key::PageUp));
  EXPECT_FALSE(in.getKeyDown(Key::PageUp));
  in.setKey(Key::PageUp, false);
  e.frame();
  // The "up" edge needs its own frame, just as "down" did.
  EXPECT_TRUE(in.getKeyUp(Key::PageUp));
  in.setKey(Key::Escape, true);
  e.frame();
  EXPECT_TRUE(in.backPressed());
}

// A quick tap (down and up between two frames, as a fast typist or a key-sending tool makes it)
// is one frame down and then one frame up, not lost.
TEST(Input, ATapShorterThanAFrameIsStillAPress) {
  Engine e;
  Input& in = Input::of(e);
  in.setKey(Key::F12, true);
  // Both writes fall before one frame, which applies only the press and leaves the release for the
  // next.
  in.setKey(Key::F12, false);
  e.frame();
  EXPECT_TRUE(in.getKeyDown(Key::F12));
  e.frame();
  EXPECT_FALSE(in.getKey(Key::F12));
  EXPECT_TRUE(in.getKeyUp(Key::F12));
  e.frame();
  EXPECT_FALSE(in.getKeyUp(Key::F12));
}

TEST(Input, AxesSmoothTowardsTheKeysAndSnapOnReversal) {
  Engine e;
  Input& in = Input::of(e);
  in.setKey(Key::RightArrow, true);
  e.runFrames(10);  // 1/6 s at 3 units per second
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), 1.0f);
  // By now 40 frames have passed, which would come to 2.0 at this speed; the axis stops at 1.
  e.runFrames(30);
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 1.0f);
  in.setKey(Key::RightArrow, false);
  in.setKey(Key::A, true);
  e.frame();
  // One frame adds 3 / 60 = 0.05 towards the left. Without the jump to zero the axis would still
  // be at 0.95.
  EXPECT_NEAR(in.getAxis("Horizontal"), -0.05f, 1e-4f) << "reversal starts from zero";
  in.overrideAxis("Vertical", 2.0f);
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1.0f) << "forced values are clamped";
  // An empty value ends the override and the keys count again; none is held for this axis.
  in.overrideAxis("Vertical", std::nullopt);
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0.0f);
  // An unknown axis name reads as zero.
  EXPECT_FLOAT_EQ(in.getAxis("Sideways"), 0.0f);
}

TEST(Input, JumpIsTheSpaceBarAndKeysHaveNames) {
  Engine e;
  Input& in = Input::of(e);
  in.setKey(Key::Space, true);
  e.frame();
  EXPECT_TRUE(in.getButton("Jump"));
  EXPECT_TRUE(in.getButtonDown("Jump"));
  EXPECT_FALSE(in.getButton("Fire1"));
  EXPECT_EQ(keyNamed("page down"), Key::PageDown);
  EXPECT_EQ(keyNamed("left shift"), Key::LeftShift);
  EXPECT_EQ(keyNamed("pgdn"), std::nullopt);
  EXPECT_STREQ(keyName(Key::RightShift), "right shift");
}

}  // namespace

namespace {

TEST(Input, EveryKeyHasOneNameThatFindsItAgain) {
  // Two keys with the same name would fail here, since a name finds only one key.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    EXPECT_EQ(keyNamed(keyName(static_cast<Key>(k))), static_cast<Key>(k)) << keyName(Key(k));
  EXPECT_EQ(keyNamed("f11"), Key::F11);
  EXPECT_EQ(keyNamed("f12"), Key::F12);
  EXPECT_EQ(keyNamed("p"), Key::P);
  EXPECT_EQ(keyNamed("tab"), Key::Tab);
  EXPECT_EQ(keyNamed("0"), Key::Digit0);
  EXPECT_EQ(keyNamed("F11"), std::nullopt) << "names are lower case";
}

}  // namespace
