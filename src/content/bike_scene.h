#pragma once
// Registers the content generators that give bikes their look:
//   "bike_model"  on a bike prefab instance: the body, handlebar, wheels, brake lamp and rider
//                 meshes on the prefab's own parts, and a BlobShadow on the bike. Arguments:
//                 "body" (colour, required), "style" ("sport" or "naked"), "accent", "rim",
//                 "suit" (colours). Run again on a copy, it replaces the copy's look.
//   "badge_quad"  a square facing back along -z, both sides drawn, for a picture over a bike
//                 ("size" in metres, default 0.9); the object's MeshRenderer picks the picture.
// Visual only: meshes and renderers, no colliders, no tags.

namespace content {

void registerBikeGenerators();

// The materials the bike parts use, made on first use: vertex-coloured parts, glowing lamp.
inline constexpr const char* kBikePartsMaterial = "bike-parts";
inline constexpr const char* kBrakeLampMaterial = "bike-brake-lamp";

}  // namespace content
