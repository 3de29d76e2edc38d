/*
 * Decides whether a link may be opened and hands accepted ones to an opener. open() asks
 * problem(), which checks length, scheme and characters and then leaves the host and port to
 * hostProblem; an empty reason means accepted. Accepted links are recorded before the opener runs,
 * or logged when none is installed. desktopOpener supplies an opener that starts a child process
 * for each link and keeps the process ids to reap them later.
 */
#include "platform/services/links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

extern char** environ;

namespace platform {
namespace {

bool isUnreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
         c == '~';
}

// RFC 3986 delimiters that the shell gives no meaning inside a word.
bool isPlainDelimiter(char c) {
  // strchr also matches the terminating NUL of its list, so '\0' has to be excluded by hand.
  return std::strchr(":/?#[]@+,=", c) != nullptr && c != '\0';
}

bool isShellMeta(char c) {
  return std::strchr("|&;<>()$`\\\"'*! \t\n", c) != nullptr && c != '\0';
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Takes the part between "//" and the path and returns why it is refused, or "" when it is fine.
// An IPv6 literal is split at its "]" because its own colons would be mistaken for the port
// separator.
std::string hostProblem(std::string_view authority) {
  if (authority.find('@') != std::string_view::npos) return "a link with a user name";
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return "an IPv6 host without its \"]\"";
    // For "[::1]:80" close is 4, so the literal is "::1" and what follows is ":80".
    const std::string_view literal = host.substr(1, close - 1);
    if (literal.empty() || !std::all_of(literal.begin(), literal.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        }))
      return "a bad IPv6 host";
    const std::string_view after = host.substr(close + 1);
    if (!after.empty() && after[0] != ':') return "a bad host";
    if (after == ":") return "an empty port";
    if (!after.empty()) port = after.substr(1);
  } else {
    if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
      if (port.empty()) return "an empty port";
    }
    if (host.empty()) return "no host";
    if (!std::all_of(host.begin(), host.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        }))
      return "a host with characters other than letters, digits, \"-\" and \".\"";
    if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos)
      return "a bad host";
  }
  if (!port.empty()) {
    // The length test comes first, so stoi sees at most five digits and cannot overflow; 65536
    // passes it and is then refused by value.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        std::stoi(std::string(port)) > 65535)
      return "a bad port";
  }
  return "";
}

}  // namespace

Links& Links::of(Engine& engine) {
  if (Links* l = engine.module<Links>()) return *l;
  return engine.addModule(std::make_unique<Links>());
}

std::string Links::problem(std::string_view url) {
  if (url.size() > kMaxLength) return "longer than " + std::to_string(kMaxLength) + " bytes";
  size_t schemeEnd;
  if (startsWithNoCase(url, "http://")) {
    schemeEnd = 7;
  } else if (startsWithNoCase(url, "https://")) {
    schemeEnd = 8;
  } else {
    return "only http and https links are opened";
  }
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f)
      return "a character that is not printable ASCII";
    if (isShellMeta(c)) return std::string("the character '") + c + "'";
    if (c == '%') {
      // Both digits must lie inside the link: a '%' as the last or last but one byte is refused
      // before url[i + 2] is read.
      if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(url[i + 2])))
        return "a '%' without two hex digits";
      continue;
    }
    if (!isUnreserved(c) && !isPlainDelimiter(c))
      return std::string("the character '") + c + "', which a URL does not hold";
  }
  const std::string_view rest = url.substr(schemeEnd);
  const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  return hostProblem(rest.substr(0, authorityEnd));
}

bool Links::open(std::string_view url) {
  if (std::string why = problem(url); !why.empty()) {
    // A refused link can be of any length, so the log gets no more than its first 200 bytes.
    constexpr size_t kShown = 200;
    const std::string shown = escapeControls(url.substr(0, kShown));
    log::warn("not opening \"{}{}\": {}", shown, url.size() > kShown ? "..." : "", why);
    return false;
  }
  opened_.emplace_back(url);
  if (opener_)
    opener_(opened_.back());
  else
    log::info("link: {}", url);
  return true;
}

pid_t spawnOpener(const std::string& program, const std::string& url) {
  // argv needs writable strings, so the program and the link are copied; the copies need to last
  // only until the spawn returns.
  std::string arg0 = program;
  std::string arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log::warn("could not start {} to open a link: {}", program, std::strerror(rc));
    return -1;
  }
  return pid;
}

Links::Opener desktopOpener(std::string program) {
  // Shared, because std::function may copy the lambda and the copies must work on one list of
  // children.
  auto running = std::make_shared<std::vector<pid_t>>();
  return [program = std::move(program), running](const std::string& url) {
    // WNOHANG gives 0 while a child still runs. Its id means it has been reaped and -1 that there
    // is nothing to wait for; both leave the list.
    std::erase_if(*running, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    if (const pid_t pid = spawnOpener(program, url); pid > 0) running->push_back(pid);
  };
}

}  // namespace platform
