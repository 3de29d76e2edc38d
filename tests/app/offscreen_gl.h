#pragma once
// A test suite that draws offscreen: the headless drivers, and one window opened first so that
// the GL libraries it loads stay loaded. SDL unloads Mesa when its video stops, and what Mesa
// still holds then reads as leaks. Without a display or GL each case skips with the reason.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "frontend/sdl_session.h"
#include "platform/window/sdl_window.h"

namespace app_test {

// Whether an error from drawing says this machine cannot draw at all (no display, no GL).
inline bool cannotDraw(const std::runtime_error& e) {
  const std::string_view why = e.what();
  return why.starts_with("no display") || why.starts_with("no OpenGL");
}

class OffscreenGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sdl_test::useHeadlessDrivers();
    try {
      auto w = platform::SdlWindow::open({});
      sdl_test::keepLoadedLibraries();
    } catch (const std::runtime_error&) {
      // Each case skips with the reason.
    }
  }
};

}  // namespace app_test
