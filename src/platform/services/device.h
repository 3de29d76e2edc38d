#pragma once
// Facts about the device the game runs on. Headless runs and tests may pretend to be another
// device (a phone with little memory, say).

#include <string>

#include "platform/core/engine.h"

namespace platform {

class Device : public EngineModule {
 public:
  static Device& of(Engine& engine);
  Device();

  // Physical memory in MB, as the operating system reports it.
  int systemMemorySize() const { return memoryMB_; }
  void setSystemMemorySize(int mb) { memoryMB_ = mb; }
  const std::string& platformName() const { return platform_; }
  void setPlatformName(std::string name) { platform_ = std::move(name); }

 private:
  int memoryMB_;
  std::string platform_ = "Linux";
};

}  // namespace platform
