#pragma once

namespace platform {
// Makes the platform's component types known to content files and kestrova-sim.
void registerPlatformTypes();
}  // namespace platform
