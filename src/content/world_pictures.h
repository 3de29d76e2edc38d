#pragma once
// The pictures that materials in the 3D world use, made in code: the place badges shown over
// the bikes ("position-1".."position-8", round, transparent outside the disc), the road's
// picture ("road-surface", laid out as road_atlas says), the barriers' patterns
// ("barrier-coast", "barrier-forest"), grain for the ground ("ground-grain"), waves for the sea
// ("sea-waves") and the chequered finish banner ("finish-banner"). Colours are multiplied with
// the materials' and the meshes' own, so the pictures stay near white where they only add
// texture.

namespace platform {
class Engine;
}

namespace content {

// Adds them to the engine's TextureLibrary; a second call leaves them as they are.
void addWorldPictures(platform::Engine& engine);

}  // namespace content
