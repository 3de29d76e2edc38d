/*
 * Keeps each built surface in a file of its own, named by its key, and hands it back only if it
 * proves whole. Storing writes a 64-byte header and the payload to a temporary file, then renames
 * it into place; loading reads the file in one go and checks the header, then the checksum, before
 * copying the payload out. Both sides use the same fixed offsets and the machine's own byte order,
 * so a layout change needs a new kFormatVersion. Failures come back as text, and a missing file
 * counts as a plain miss.
 */
#include "platform/nav/nav_mesh_disk_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'K', 'S', 'T', 'V', 'N', 'A', 'V', '\n'};
// Longest key the header has room for; shorter ones are padded with zeros, so the payload always
// starts at byte 64.
constexpr size_t kKeyBytes = 32;
// magic, version, key length, key, payload size, payload checksum
constexpr size_t kHeaderBytes = 8 + 4 + 4 + kKeyBytes + 8 + 8;
// Far above any track's surface; a bigger file is not ours.
constexpr uint64_t kMaxPayload = uint64_t{256} << 20;

// FNV-1a over 8-byte words and then the tail: any changed word changes the sum.
uint64_t checksum(std::span<const unsigned char> data) {
  uint64_t h = 1469598103934665603ull;
  size_t i = 0;
  for (; i + 8 <= data.size(); i += 8) {
    // Copied rather than cast, as the data need not be aligned. A 20-byte payload takes two of
    // these steps, then four single bytes.
    uint64_t w;
    std::memcpy(&w, data.data() + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < data.size(); ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// The caller must make sure that `at` plus the size of T lies inside the buffer; neither helper
// checks.
template <class T>
void put(std::vector<unsigned char>& out, size_t at, T v) {
  std::memcpy(out.data() + at, &v, sizeof v);
}
template <class T>
T get(const std::vector<unsigned char>& in, size_t at) {
  T v;
  std::memcpy(&v, in.data() + at, sizeof v);
  return v;
}

// Reads errno, so call it before anything else can overwrite the failing call's value.
std::string errnoText(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// write may take only part of the data, so this goes on from where it stopped.
bool writeAll(int fd, const unsigned char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

std::optional<fs::path> NavMeshDiskCache::userFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // An unset, empty or relative value falls through to HOME.
  if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "kestrova";
  const char* home = std::getenv("HOME");
  if (home && fs::path(home).is_absolute()) return fs::path(home) / ".cache" / "kestrova";
  return std::nullopt;
}

// The key becomes part of a file name, so lowercase hex alone keeps out slashes and dots.
bool NavMeshDiskCache::validKey(const std::string& key) {
  if (key.empty() || key.size() > kKeyBytes) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

fs::path NavMeshDiskCache::fileFor(const std::string& key) const {
  return folder_ / ("navmesh-" + key + ".bin");
}

NavMeshDiskCache::Loaded NavMeshDiskCache::load(const std::string& key) const {
  Loaded out;
  if (!validKey(key)) return out;
  const fs::path file = fileFor(key);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No such file or folder is an ordinary miss; anything else, such as denied permission, is
    // reported.
    if (errno != ENOENT && errno != ENOTDIR) {
      out.present = true;
      out.problem = errnoText("cannot open", file);
    }
    return out;
  }
  out.present = true;
  struct stat st {};
  std::vector<unsigned char> bytes;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.problem = "not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kHeaderBytes + kMaxPayload) {
    out.problem = "too big to be a navigation surface";
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        out.problem = errnoText("cannot read", file);
        break;
      }
      if (r == 0) break;  // shrunk while read: judged as it is
      got += static_cast<size_t>(r);
    }
    // Drops the unread tail, so a file that shrank is not judged on zeros it never held.
    bytes.resize(got);
  }
  ::close(fd);
  if (!out.problem.empty()) return out;

  if (bytes.size() < kHeaderBytes) {
    out.problem = bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, 8) != 0
                      ? "not a navigation cache file"
                      : "truncated";
    return out;
  }
  const auto keyLength = get<uint32_t>(bytes, 12);
  // Compared below with the bytes left after the header: in a 164-byte file 100 fits, 120 means
  // truncated and 90 too long. Subtracting from the file's size, already known to cover the
  // header, cannot wrap, whereas adding to a damaged value could.
  const auto size = get<uint64_t>(bytes, 16 + kKeyBytes);
  // Magic and version come first, since the other fields mean something only in this layout.
  if (std::memcmp(bytes.data(), kMagic, 8) != 0) {
    out.problem = "not a navigation cache file";
  } else if (const auto version = get<uint32_t>(bytes, 8); version != kFormatVersion) {
    out.problem =
        "of format version " + std::to_string(version) + ", not " + std::to_string(kFormatVersion);
  } else if (keyLength != key.size() ||
             std::memcmp(bytes.data() + 16, key.data(), key.size()) != 0) {
    out.problem = "made for another surface";
  } else if (size > bytes.size() - kHeaderBytes) {
    out.problem = "truncated";
  } else if (size < bytes.size() - kHeaderBytes) {
    out.problem = "damaged (longer than its header says)";
  } else {
    const std::span<const unsigned char> payload(bytes.data() + kHeaderBytes, size);
    if (checksum(payload) != get<uint64_t>(bytes, 16 + kKeyBytes + 8))
      out.problem = "damaged (checksum)";
    else
      out.payload.emplace(payload.begin(), payload.end());
  }
  return out;
}

std::string NavMeshDiskCache::store(const std::string& key,
                                    std::span<const unsigned char> payload) const {
  if (!validKey(key)) return "bad cache key \"" + key + "\"";
  if (payload.size() > kMaxPayload) return "surface too big to cache";
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return "cannot create " + folder_.string() + ": " + ec.message();

  std::vector<unsigned char> header(kHeaderBytes, 0);
  std::memcpy(header.data(), kMagic, 8);
  put<uint32_t>(header, 8, kFormatVersion);
  put<uint32_t>(header, 12, static_cast<uint32_t>(key.size()));
  std::memcpy(header.data() + 16, key.data(), key.size());
  put<uint64_t>(header, 16 + kKeyBytes, payload.size());
  put<uint64_t>(header, 16 + kKeyBytes + 8, checksum(payload));

  const fs::path file = fileFor(key);
  // Made in the same folder because rename cannot cross filesystems; the unique suffix keeps two
  // writers apart.
  std::string tmp = file.string() + ".tmp-XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return errnoText("cannot write in", folder_);
  std::string problem;
  // Flushed before the rename, so a crash cannot leave the final name on unwritten data.
  if (!writeAll(fd, header.data(), header.size()) || !writeAll(fd, payload.data(), payload.size()))
    problem = errnoText("cannot write", tmp);
  else if (::fsync(fd) != 0)
    problem = errnoText("cannot flush", tmp);
  if (::close(fd) != 0 && problem.empty()) problem = errnoText("cannot close", tmp);
  if (problem.empty() && ::rename(tmp.c_str(), file.c_str()) != 0)
    problem = errnoText("cannot replace", file);
  // Any earlier file under this key is still in place here.
  if (!problem.empty()) {
    ::unlink(tmp.c_str());
    return problem;
  }
  // The rename itself is durable once the folder is flushed; a failure here loses only speed.
  if (const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace platform
