#pragma once
// Web links the game opens (store pages, privacy policy). Only http and https links are opened;
// anything else is refused with a warning, so a bad setting cannot launch a program or a file.
// Headless runs record the links instead of opening them; a windowed game installs an opener.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class Links : public EngineModule {
 public:
  using Opener = std::function<void(const std::string& url)>;
  static Links& of(Engine& engine);

  static bool isWebLink(std::string_view url);

  // Whether the link was accepted.
  bool open(std::string_view url);
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  Opener opener_;
  std::vector<std::string> opened_;
};

}  // namespace platform
