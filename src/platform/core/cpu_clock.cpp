/*
 * Reads the thread's CPU clock and joins seconds and nanoseconds into one double.
 */
#include "platform/core/cpu_clock.h"

#include <time.h>

namespace platform {

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace platform
