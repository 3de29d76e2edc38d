#pragma once
// The motorbike's look, built from low-poly parts in the bike prefab's own frame (y up, z
// forward; axles at y -0.35, z +-0.72; wheel radius 0.3): one mesh per part that moves on its
// own, coloured through its vertex colours. The paint and the rims are white in their meshes and
// take their colour from their material, so a change of material repaints them.
//
// Parts and the prefab objects they go on:
//   paint       MainBody               tank, tail, mudguard, fairing (white: the paint material)
//   body        MainBody/Frame         seat, frame, engine, forks, exhaust, stripes, lamps
//   handlebar   MainBody/Handlebar     bar, grips, top clamp (turns with the steering)
//   wheel       wheelFront, wheelBack  tyre, rim, hub, brake disc (spins about x); drawn in the
//                                      rim material: the rim white, the tyre near black
//   brakeLight  MainBody/BrakeLight    the lamp, drawn with its own glowing material
//   rider[7]    the ragdoll's bones, in the order of kRiderBones

#include <array>
#include <string>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace content {

enum class BikeStyle { sport, naked };

struct BikeLook {
  BikeStyle style = BikeStyle::sport;
  platform::Color body = {0.8f, 0.1f, 0.1f, 1};       // paint (material), helmet
  platform::Color accent = {0.95f, 0.95f, 0.95f, 1};  // stripes, belly pan, helmet band
  platform::Color rim = {0.75f, 0.75f, 0.78f, 1};     // material
  platform::Color suit = {0.12f, 0.12f, 0.14f, 1};
};

inline constexpr std::array<const char*, 7> kRiderBones = {"Pelvis", "Torso", "Head", "ArmL",
                                                           "ArmR",   "LegL",  "LegR"};

struct BikeMeshes {
  platform::Mesh paint, body, handlebar, wheel, brakeLight;
  std::array<platform::Mesh, 7> rider;
};

BikeMeshes bikeMeshes(const BikeLook& look);

}  // namespace content
