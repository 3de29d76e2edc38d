#include "platform/services/links.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"

namespace platform {

Links& Links::of(Engine& engine) {
  if (Links* l = engine.module<Links>()) return *l;
  return engine.addModule(std::make_unique<Links>());
}

bool Links::isWebLink(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // No control characters or spaces: the link goes to another program as one argument.
  return std::none_of(url.begin(), url.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

bool Links::open(std::string_view url) {
  if (!isWebLink(url)) {
    log::warn("not opening \"{}\": only http and https links are opened", url);
    return false;
  }
  opened_.emplace_back(url);
  if (opener_)
    opener_(opened_.back());
  else
    log::info("link: {}", url);
  return true;
}

}  // namespace platform
