#pragma once
// Web links the game opens (store pages, privacy policy). A link is opened only when it is an
// http or https URL that parses: scheme, "//", a host (a name of letters, digits, "-" and ".",
// or an IPv6 literal), an optional port, then path, query and fragment; no user name; printable
// ASCII from RFC 3986 only, "%" always followed by two hex digits; none of the shell's
// metacharacters (| & ; < > ( ) $ ` \ " ' * !), and at most kMaxLength bytes. Anything else is
// refused with one warning (control bytes escaped), so a bad setting cannot launch a program or
// a file. Headless runs record the links instead of opening them; a windowed game installs an
// opener (desktopOpener, which passes the link as one argument, with no shell).

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class Links : public EngineModule {
 public:
  static constexpr size_t kMaxLength = 2048;

  using Opener = std::function<void(const std::string& url)>;
  static Links& of(Engine& engine);

  // Why `url` is refused; empty when it may be opened.
  static std::string problem(std::string_view url);
  static bool isWebLink(std::string_view url) { return problem(url).empty(); }

  // Whether the link was accepted.
  bool open(std::string_view url);
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  Opener opener_;
  std::vector<std::string> opened_;
};

// Starts `program` with the link as its only argument (an argument vector, no shell); the
// process id, or -1 (logged) when it could not start.
pid_t spawnOpener(const std::string& program, const std::string& url);

// An opener running the desktop's `program` ("xdg-open") for each link. Finished openers are
// reaped at the next link.
Links::Opener desktopOpener(std::string program = "xdg-open");

}  // namespace platform
