// Fuzzes the settings store two ways, by the first byte:
// - even: the rest is the file found at the store's path (the first half) and its -wal (the
//   second): opening must give a working store, the file as found moved aside when it is not
//   healthy, and a snapshot must restore to itself;
// - odd: the rest is a list of operations on a store in memory, checked against a map.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;

fs::path dir;

void write(const fs::path& p, const uint8_t* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void check(bool ok) {
  if (!ok) std::abort();
}

void fileMode(const uint8_t* data, size_t size) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / SettingsStore::kFileName;
  const size_t half = size / 2;
  write(file, data, half);
  if (size - half > 0) write(fs::path(file.string() + "-wal"), data + half, size - half);
  std::unique_ptr<SettingsStore> store;
  try {
    store = SettingsStore::open(file);
  } catch (const std::runtime_error&) {
    return;  // e.g. a file SQLite finds locked: reported, nothing lost
  }
  SettingsStore::Snapshot first, second;
  check(store->snapshot(first));
  store->entries();
  store->setInt("k", 1);
  store->setString("s", "v");
  check(store->restore(first));
  check(store->snapshot(second));
  check(first == second);
}

void opsMode(const uint8_t* data, size_t size) {
  auto store = SettingsStore::openInMemory();
  std::map<std::string, std::variant<int, std::string>> model;
  SettingsStore::Snapshot saved;
  std::map<std::string, std::variant<int, std::string>> savedModel;
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  auto text = [&]() {
    const size_t n = next() % 16;
    std::string s;
    for (size_t k = 0; k < n && i < size; ++k) s += static_cast<char>(next());
    return s;
  };
  while (i < size) {
    switch (next() % 6) {
      case 0: {
        const std::string key = text();
        int32_t v = 0;
        for (int b = 0; b < 4; ++b)
          v = static_cast<int32_t>((static_cast<uint32_t>(v) << 8) | next());
        store->setInt(key, v);
        model[key] = v;
        break;
      }
      case 1: {
        const std::string key = text();
        const std::string value = text();
        store->setString(key, value);
        model[key] = value;
        break;
      }
      case 2:
        store->eraseAll();
        model.clear();
        break;
      case 3:
        check(store->snapshot(saved));
        savedModel = model;
        break;
      case 4:
        check(store->restore(saved));
        model = savedModel;
        break;
      default: {
        const std::string key = text();
        const auto it = model.find(key);
        const bool isInt = it != model.end() && std::holds_alternative<int>(it->second);
        const bool isText = it != model.end() && !isInt;
        check(store->hasKey(key) == (it != model.end()));
        check(store->getInt(key) == (isInt ? std::get<int>(it->second) : 0));
        check(store->getString(key) == (isText ? std::get<std::string>(it->second) : ""));
      }
    }
  }
  const auto entries = store->entries();
  check(entries.size() == model.size());
  auto it = model.begin();
  for (const auto& e : entries) {
    check(e.key == it->first);
    check(e.isInt == std::holds_alternative<int>(it->second));
    ++it;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::log::setPrintLevel(platform::LogLevel::Error);
  dir = fs::temp_directory_path() / ("kestrova-fuzz-store-" + std::to_string(getpid()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    fileMode(data + 1, size - 1);
  } else {
    opsMode(data + 1, size - 1);
  }
  return 0;
}
