#pragma once
// Registers the content generators that give bikes their look:
//   "bike_model"  on a bike prefab instance (bike.json, or showroom_bike.json without a rider):
//                 the paint, frame, handlebar, wheels, brake lamp and rider meshes on the
//                 prefab's own parts, and a BlobShadow on the bike. Arguments: "body" (colour,
//                 required), "style" ("sport" or "naked"), "accent", "rim", "suit" (colours).
//                 MainBody wears the paint material "bike-paint-RRGGBB", the wheels the rim
//                 material "bike-rim-RRGGBB" (made on first use), so a modification that gives
//                 them another material repaints them. Run again on a copy, it replaces the
//                 copy's look.
//   "badge_quad"  a square facing back along -z, both sides drawn, for a picture over a bike
//                 ("size" in metres, default 0.9); the object's MeshRenderer picks the picture.
// Visual only: meshes and renderers, no colliders, no tags.

namespace content {

void registerBikeGenerators();

// The materials the other bike parts use, made on first use: vertex-coloured parts, glowing lamp.
inline constexpr const char* kBikePartsMaterial = "bike-parts";
inline constexpr const char* kBrakeLampMaterial = "bike-brake-lamp";

}  // namespace content
