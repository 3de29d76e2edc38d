#include "platform/render/texture_library.h"

namespace platform {

TextureLibrary& TextureLibrary::of(Engine& engine) {
  if (auto* t = engine.module<TextureLibrary>()) return *t;
  return engine.addModule(std::make_unique<TextureLibrary>());
}

SharedPicture TextureLibrary::add(std::string name, Picture picture) {
  auto it = pictures_.find(name);
  if (it != pictures_.end()) picture.version = std::max(picture.version, it->second->version + 1);
  auto shared = std::make_shared<Picture>(std::move(picture));
  pictures_[std::move(name)] = shared;
  return shared;
}

SharedPicture TextureLibrary::find(std::string_view name) const {
  auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : it->second;
}

std::vector<std::string> TextureLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [n, p] : pictures_) out.push_back(n);
  return out;
}

}  // namespace platform
