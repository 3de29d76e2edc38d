/*
 * Joins title and link into one text and passes it to the share service; without a current engine
 * ShareURL does nothing.
 */
#include "ads/SocialNetworks.h"

#include "platform/core/engine.h"
#include "platform/services/share.h"

std::string SocialNetworks::shareText(const std::string& title, const std::string& url) {
  return title + "\n" + url;
}

void SocialNetworks::ShareURL(const std::string& title, const std::string& url) {
  if (platform::Engine* e = platform::Engine::currentOrNull())
    platform::Share::of(*e).share(shareText(title, url));
}
