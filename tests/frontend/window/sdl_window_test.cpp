// The SDL window on the offscreen driver, and its headless twin.

#include "platform/window/sdl_window.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/sdl_session.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/window/null_window.h"

using platform::SdlWindow;
using platform::WindowOptions;

namespace {

// Gives each test its own engine and a way to open windows on the offscreen driver. Windows are
// locals of the test bodies, so they are gone before the engine they were pumped into.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the display check, because SDL reads the driver's name when its video
    // starts.
    sdl_test::useHeadlessDrivers();
    if (!SdlWindow::displayAvailable())
      GTEST_SKIP() << "SDL's offscreen video does not start: " << SDL_GetError();
  }
  std::unique_ptr<SdlWindow> open(int w = 800, int h = 600) {
    WindowOptions o;
    o.width = w;
    o.height = h;
    return open(o);
  }
  std::unique_ptr<SdlWindow> open(const WindowOptions& o) {
    auto window = SdlWindow::open(o);
    // Waits for the window because it can pin just those libraries that are already loaded, and
    // opening is what brings in the GL driver.
    sdl_test::keepLoadedLibraries();
    return window;
  }
  // Queues a window event as SDL would send it, marked with this window's id. Nothing changes
  // until the next pumpEvents.
  void push(Uint8 windowEvent, const SdlWindow& window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    e.window.windowID = SDL_GetWindowID(window.sdlWindow());
    SDL_PushEvent(&e);
  }
  platform::Vec3 screen() { return platform::Screen::of(engine).size(); }

  platform::Engine engine;
};

// The context's own answers, through the GL entry point SDL finds; the depth as SDL reads it.
struct GlFacts {
  int major = 0, minor = 0, profile = 0, depthBits = 0;
};

// Needs a current context. If the entry point is not found the facts stay 0, so the version check
// fails instead of the test crashing.
GlFacts askGl() {
  using GetIntegerv = void (*)(unsigned, int*);
  auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
  GlFacts f;
  if (!getIntegerv) return f;
  // The GL constants are written out because no GL header is included here.
  constexpr unsigned kMajor = 0x821B, kMinor = 0x821C, kProfileMask = 0x9126;
  getIntegerv(kMajor, &f.major);
  getIntegerv(kMinor, &f.minor);
  getIntegerv(kProfileMask, &f.profile);
  // A core profile no longer answers glGetIntegerv for the depth bits, so SDL is asked instead.
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &f.depthBits);
  return f;
}

TEST_F(SdlWindowTest, OpensAtTheRequestedSizeWithAnOpenGl33CoreContextCurrent) {
  auto window = open(800, 600);
  EXPECT_EQ(window->width(), 800);
  EXPECT_EQ(window->height(), 600);
  EXPECT_FALSE(window->fullscreen());
  EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
  GlFacts gl = askGl();
  // Puts the version in one number: 3.3 becomes 33 and passes, as does 4.6 at 46, while 3.2 at 32
  // fails.
  EXPECT_GE(gl.major * 10 + gl.minor, 33);
  EXPECT_TRUE(gl.profile & 0x1) << "core profile";
  EXPECT_GE(gl.depthBits, 24);
  // Which of the three applies depends on the driver, so any of them is accepted.
  EXPECT_TRUE(std::strcmp(window->vsync(), "adaptive") == 0 ||
              std::strcmp(window->vsync(), "on") == 0 || std::strcmp(window->vsync(), "off") == 0);
  EXPECT_TRUE(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_RESIZABLE);

  EXPECT_TRUE(window->pumpEvents(engine));
  EXPECT_EQ(screen().x, 800);
  EXPECT_EQ(screen().y, 600);
  window->present();
}

TEST_F(SdlWindowTest, NeverSmallerThan640By480) {
  auto window = open(300, 200);
  EXPECT_EQ(window->width(), 640);
  EXPECT_EQ(window->height(), 480);
  // Goes straight to SDL, past the window class, so the minimum must hold for later resizes and
  // not just for the options given at opening.
  SDL_SetWindowSize(window->sdlWindow(), 100, 100);
  window->pumpEvents(engine);
  EXPECT_EQ(window->width(), 640);
  EXPECT_EQ(screen().y, 480);
}

TEST_F(SdlWindowTest, AResizeReachesTheScreenAndFullscreenToggles) {
  auto window = open();
  window->pumpEvents(engine);
  SDL_SetWindowSize(window->sdlWindow(), 1024, 700);
  // The engine's screen learns the new size through the pump, so it is read after this call.
  EXPECT_TRUE(window->pumpEvents(engine));
  EXPECT_EQ(screen().x, 1024);
  EXPECT_EQ(screen().y, 700);

  window->setFullscreen(true);
  EXPECT_TRUE(window->fullscreen());
  window->pumpEvents(engine);
  SDL_DisplayMode desktop;
  // Stops the test on failure, since the sizes below are compared with what this call fills in.
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
  EXPECT_EQ(screen().x, desktop.w);
  EXPECT_EQ(screen().y, desktop.h);
  EXPECT_EQ(window->width(), desktop.w);

  // Back to a window (of the size the driver gives it back).
  window->setFullscreen(false);
  EXPECT_FALSE(window->fullscreen());
  window->pumpEvents(engine);
  EXPECT_EQ(screen().x, window->width());
  EXPECT_EQ(screen().y, window->height());
}

TEST_F(SdlWindowTest, FullscreenFromTheStart) {
  WindowOptions o;
  o.fullscreen = true;
  auto window = open(o);
  EXPECT_TRUE(window->fullscreen());
}

TEST_F(SdlWindowTest, AskingToCloseEndsThePumpForGood) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "close button");
    // A fresh window for each way of closing, as the first one stays closed. The end of each pass
    // destroys it and with it SDL's video, so the second open also has to start the video by
    // itself.
    auto window = open();
    EXPECT_TRUE(window->pumpEvents(engine));
    if (quit) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    } else {
      push(SDL_WINDOWEVENT_CLOSE, *window);
    }
    EXPECT_FALSE(window->pumpEvents(engine));
    // No new event has arrived, so this answer comes from the remembered request.
    EXPECT_FALSE(window->pumpEvents(engine));
  }
}

TEST_F(SdlWindowTest, FocusIsTracked) {
  auto window = open();
  // Focus is gained first so that the later false must come from the loss and not from the
  // starting state.
  push(SDL_WINDOWEVENT_FOCUS_GAINED, *window);
  window->pumpEvents(engine);
  EXPECT_TRUE(window->focused());
  push(SDL_WINDOWEVENT_FOCUS_LOST, *window);
  window->pumpEvents(engine);
  EXPECT_FALSE(window->focused());
}

TEST_F(SdlWindowTest, KeysReachTheInputThroughThePump) {
  auto window = open();
  SDL_Event down = sdl_test::keyEvent(SDL_SCANCODE_F11, true);
  SDL_PushEvent(&down);
  window->pumpEvents(engine);
  // The pump delivers the press and the frame follows it; the key is read as newly down within
  // that frame.
  engine.frame();
  EXPECT_TRUE(platform::Input::of(engine).getKeyDown(platform::Key::F11));
}

TEST_F(SdlWindowTest, ClipboardTextGoesToSdlsClipboard) {
  auto window = open();
  window->setClipboardText("Kestrova 1:23.45");
  // Read back through SDL rather than the window. SDL returns an allocated copy, which the caller
  // must release with SDL_free.
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "Kestrova 1:23.45");
  SDL_free(text);
}

// The check's video stays up for the window (an X server may reset between them), and goes with it.
TEST_F(SdlWindowTest, TheDisplayCheckHandsItsVideoToTheWindow) {
  ASSERT_TRUE(SdlWindow::displayAvailable());
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
  // Opens a window and destroys it at once; closing it must also give back the video that the
  // check started.
  open().reset();
  // With 0, SDL_WasInit returns the mask of all running subsystems, so 0 means none is left.
  EXPECT_EQ(SDL_WasInit(0), 0u) << "nothing of SDL left running";

  ASSERT_TRUE(SdlWindow::displayAvailable());
  // SDL_Quit ends the video however many users it had, so the window cannot rely on the earlier
  // check and must start it again.
  SDL_Quit();  // someone else ends SDL in between
  auto window = open();
  EXPECT_TRUE(window->pumpEvents(engine));
  window.reset();
  EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(SdlWindowNoDisplay, SaysSoInOneLine) {
  SDL_Quit();  // nothing of SDL still running from the tests before
  const char* before = std::getenv("SDL_VIDEODRIVER");
  // Copied because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = before ? before : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(SdlWindow::displayAvailable());
  try {
    SdlWindow::open({});
    // Reached just when open returns; without a display it must throw.
    ADD_FAILURE() << "opened without a display";
  } catch (const std::runtime_error& e) {
    std::string what = e.what();
    // Searching backwards from position 0 can match at the start alone, so this tests for the
    // prefix.
    EXPECT_EQ(what.rfind("no display: ", 0), 0u) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
  }
  // Later tests share this process's environment. A variable that was not set is removed again,
  // not left as an empty one.
  if (before)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

TEST(NullWindow, KeepsItsSizeNeverClosesAndRemembersTheClipboard) {
  platform::Engine engine;
  WindowOptions o;
  o.width = 320;
  o.height = 240;
  platform::NullWindow window(o);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(window.pumpEvents(engine));
  // As with the real window, pumping is what hands the size to the engine's screen.
  EXPECT_EQ(platform::Screen::of(engine).size(), platform::Vec3(320, 240, 0));
  EXPECT_EQ(window.width(), 320);
  EXPECT_EQ(window.height(), 240);
  EXPECT_TRUE(window.focused());
  window.setFullscreen(true);
  EXPECT_TRUE(window.fullscreen());
  EXPECT_EQ(window.width(), 320) << "a fixed size, fullscreen or not";
  window.setClipboardText("copied");
  EXPECT_EQ(window.clipboardText(), "copied");
  window.present();
}

}  // namespace

namespace {

// Without a display SDL falls back to its offscreen driver by itself; a player's window must not
// open there unseen. Asked for by name (screenshots, tests) it counts.
TEST(DisplayAvailable, TheOffscreenFallbackCountsOnlyWhenAskedFor) {
  struct Saved {
    const char* name;
    std::string value;
    // Tells a variable that was missing from one set to empty; value is "" for both.
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* n : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(n);
    saved.push_back({n, v ? v : "", v != nullptr});
  }
  // A driver that is already running would hide the changes to the environment below.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":4242", 1);  // no X server answers there
  EXPECT_FALSE(SdlWindow::displayAvailable());
  // A refused check must also shut down the fallback video it tried.
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_TRUE(SdlWindow::displayAvailable());
  // Must come before the video quits, while its libraries are still loaded.
  sdl_test::keepLoadedLibraries();
  // The successful check left the video running with no window to take it over, so the test ends
  // it itself.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  for (const Saved& s : saved)
    if (s.set)
      setenv(s.name, s.value.c_str(), 1);
    else
      unsetenv(s.name);
}

}  // namespace
