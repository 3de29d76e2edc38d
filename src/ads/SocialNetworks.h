#pragma once
// Sharing the game: one text, the title, a line feed and the link, handed to the device's share
// service (on the desktop the clipboard, headless a record).

#include <string>

class SocialNetworks {
 public:
  // The text ShareURL shares.
  static std::string shareText(const std::string& title, const std::string& url);
  static void ShareURL(const std::string& title, const std::string& url);
};
