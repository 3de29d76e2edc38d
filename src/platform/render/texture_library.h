#pragma once
// The engine's pictures by name, as pixels in memory: procedural textures and UI sprites made by
// content code at start-up, read by the drawing backend (which uploads a picture again only
// when its version changes). Materials' mainTexture, SpriteRenderer.sprite and Image.sprite name
// pictures here. Pictures outlive scene loads. A picture may be registered as a maker and is then
// made on its first lookup: a headless run that never draws never pays for its pixels.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
  // Registers how to make a picture; it is made the first time it is looked up. A picture that
  // is already there is left as it is. A maker that cannot make its picture returns nothing (and
  // says why); the name is then absent.
  using Maker = std::function<std::optional<Picture>()>;
  void addMaker(std::string name, Maker make);
  // Null when there is none; makes a registered picture that is not made yet.
  SharedPicture find(std::string_view name);
  // Whether the name is there or can be made, without making it.
  bool contains(std::string_view name) const;
  // Every name, made or not.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, SharedPicture, std::less<>> pictures_;
  std::map<std::string, Maker, std::less<>> makers_;
};

}  // namespace platform
