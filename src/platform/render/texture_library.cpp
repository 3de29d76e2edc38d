/*
 * Stores pictures by name, either finished or as makers that run on first lookup. A name sits in
 * at most one of the two maps: add drops the maker, and addMaker does nothing when the picture
 * exists. find moves a name from one map to the other.
 */
#include "platform/render/texture_library.h"

#include <algorithm>

namespace platform {

TextureLibrary& TextureLibrary::of(Engine& engine) {
  if (auto* t = engine.module<TextureLibrary>()) return *t;
  return engine.addModule(std::make_unique<TextureLibrary>());
}

SharedPicture TextureLibrary::add(std::string name, Picture picture) {
  makers_.erase(name);
  auto it = pictures_.find(name);
  // The version must rise on replacement so that users notice new pixels: replacing version 3 with
  // a picture at version 1 stores 4.
  if (it != pictures_.end()) picture.version = std::max(picture.version, it->second->version + 1);
  auto shared = std::make_shared<Picture>(std::move(picture));
  pictures_[std::move(name)] = shared;
  return shared;
}

void TextureLibrary::addMaker(std::string name, Maker make) {
  if (pictures_.find(name) != pictures_.end()) return;
  makers_[std::move(name)] = std::move(make);
}

SharedPicture TextureLibrary::find(std::string_view name) {
  if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
  auto m = makers_.find(name);
  if (m == makers_.end()) return nullptr;
  Maker make = std::move(m->second);
  // Erased before it runs, so a maker runs at most once, and one that looks up its own name gets
  // null instead of recursing.
  makers_.erase(m);
  std::optional<Picture> made = make();
  return made ? add(std::string(name), std::move(*made)) : nullptr;
}

bool TextureLibrary::contains(std::string_view name) const {
  return pictures_.find(name) != pictures_.end() || makers_.find(name) != makers_.end();
}

std::vector<std::string> TextureLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [n, p] : pictures_) out.push_back(n);
  for (const auto& [n, m] : makers_) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace platform
