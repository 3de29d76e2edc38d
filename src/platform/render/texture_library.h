#pragma once
// The engine's pictures by name, as pixels in memory: procedural textures and UI sprites made by
// content code at start-up, read by the drawing backend (which uploads a picture again only
// when its version changes). Materials' mainTexture, SpriteRenderer.sprite and Image.sprite name
// pictures here. Pictures outlive scene loads.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

struct Picture {
  int width = 0;
  int height = 0;
  // RGBA, 8 bits a channel, rows from the top.
  std::vector<uint8_t> pixels;
  // Pictures that stretch (buttons, panels) keep this many pixels at each edge unscaled.
  int border = 0;
  // Raised by whoever changes the pixels.
  uint64_t version = 1;
};

using SharedPicture = std::shared_ptr<Picture>;

class TextureLibrary : public EngineModule {
 public:
  // The engine's library, added to it if missing.
  static TextureLibrary& of(Engine& engine);

  // Adds or replaces a picture; a replaced name gets a higher version than the one before.
  SharedPicture add(std::string name, Picture picture);
  // Null when there is none.
  SharedPicture find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, SharedPicture, std::less<>> pictures_;
};

}  // namespace platform
