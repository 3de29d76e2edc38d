#pragma once
// The UI's pictures, drawn in code into the engine's TextureLibrary: buttons, on-screen pads,
// panels and rows that stretch as nine slices, place badges "place1".."place8", the dial and
// its needle, the fuel bar, the start lights, the boost overlays, the standings boards, the
// slider and toggle parts, and a minimap "map-levelL" per level traced from its track's centre
// line. One flat palette: deep navy glass, white type, orange and cyan accents, podium metals.

#include <filesystem>

namespace platform {
class Engine;
class TextureLibrary;
}  // namespace platform

namespace content {

inline constexpr int kMapLevels = 10;

// Registers every picture, made the first time it is looked up (a headless race draws none and
// makes none). A track that cannot be read gets no map and one log line when its map is asked for.
void addUiPictures(platform::TextureLibrary& pictures, const std::filesystem::path& contentRoot);

// Adds them once per engine, the first time a scene loads there.
void ensureUiPictures(platform::Engine& engine, const std::filesystem::path& contentRoot);

}  // namespace content
