#pragma once
// CPU time for throughput figures: what the calling thread itself has used, unaffected by other
// processes sharing the machine.

namespace platform {

// Seconds of CPU the calling thread has used since it started.
double threadCpuSeconds();

}  // namespace platform
