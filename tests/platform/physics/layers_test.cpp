/*
 * Checks the layer name table, the masks built from names and the pairwise collision matrix, each
 * test on a fresh PhysicsLayers so that no name or cleared pair carries over.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics_layers.h"

namespace {

using platform::PhysicsLayers;

TEST(PhysicsLayers, BuiltInNamesAreFixedAndFreeSlotsTakeNames) {
  PhysicsLayers layers;
  struct Case {
    const char* name;
    int layer;
  };
  // "" gives -1 although unnamed slot 3 reads back as "", so a lookup must not match free slots.
  for (Case c : {Case{"Default", 0}, Case{"TransparentFX", 1}, Case{"Ignore Raycast", 2},
                 Case{"Water", 4}, Case{"UI", 5}, Case{"Bike", -1}, Case{"", -1}})
    EXPECT_EQ(layers.layer(c.name), c.layer) << c.name;
  EXPECT_FALSE(layers.setName(4, "Lava"));
  EXPECT_FALSE(layers.setName(32, "Beyond"));
  EXPECT_TRUE(layers.setName(8, "Bike"));
  EXPECT_EQ(layers.layer("Bike"), 8);
  EXPECT_EQ(layers.name(8), "Bike");
  EXPECT_EQ(layers.name(3), "");
}

TEST(PhysicsLayers, MasksHaveOneBitPerNamedLayer) {
  PhysicsLayers layers;
  layers.setName(9, "Track");
  EXPECT_EQ(layers.layerMask("Default"), 1u);
  EXPECT_EQ(layers.layerMask("Water", "Track"), (1u << 4) | (1u << 9));
  // An unknown name adds no bit.
  EXPECT_EQ(layers.layerMask("Nowhere"), 0u);
}

TEST(PhysicsLayers, TheCollisionMatrixStaysSymmetric) {
  PhysicsLayers layers;
  EXPECT_TRUE(layers.collides(3, 7));
  layers.setCollides(3, 7, false);
  EXPECT_FALSE(layers.collides(3, 7));
  EXPECT_FALSE(layers.collides(7, 3));
  // Only bit 7 drops out; the other 31 stay set.
  EXPECT_EQ(layers.collisionMask(3), ~(1u << 7));
  layers.setCollides(7, 3, true);
  EXPECT_TRUE(layers.collides(3, 7));
  EXPECT_FALSE(layers.collides(0, 40));
}

}  // namespace
