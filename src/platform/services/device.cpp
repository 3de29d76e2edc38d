/*
 * Reads the machine's memory size once, when the module is first asked for.
 */
#include "platform/services/device.h"

#include <unistd.h>

namespace platform {

Device& Device::of(Engine& engine) {
  if (Device* d = engine.module<Device>()) return *d;
  return engine.addModule(std::make_unique<Device>());
}

Device::Device() {
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  // Dividing before multiplying keeps the product small: 1048576 pages of 4096 bytes give 1024 *
  // 4096 / 1024 = 4096 MB. A failed sysconf gives 0.
  memoryMB_ = pages > 0 && size > 0 ? static_cast<int>(pages / 1024 * size / 1024) : 0;
}

}  // namespace platform
