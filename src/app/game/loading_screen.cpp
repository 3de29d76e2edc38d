/*
 * Draws a progress bar while content loads. The constructor registers report() as the load
 * listener, so the loading code drives the screen: a report moves the bar, pumps window events and
 * may redraw at once.
 */
#include "app/game/loading_screen.h"

#include <algorithm>

#include "app/game/front_end.h"
#include "platform/core/load_progress.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/ui_painter.h"

namespace game {

namespace {
// Redrawing costs a frame of software GL; thirty a second is smooth enough for a bar.
constexpr auto kRedraw = std::chrono::milliseconds(33);
}  // namespace

LoadingScreen::LoadingScreen(FrontEnd& frontEnd) : frontEnd_(frontEnd) {
  platform::LoadProgress::setListener(
      [this](float fraction, std::string_view step) { report(fraction, step); });
}

LoadingScreen::~LoadingScreen() {
  // The listener captures this object, so it must be removed before the object is gone.
  platform::LoadProgress::setListener({});
}

void LoadingScreen::report(float fraction, std::string_view step) {
  // The old fraction is the lower bound, so the bar cannot move back: after 0.6, a report of 0.4
  // leaves 0.6, and 1.2 becomes 1.
  fraction_ = std::clamp(fraction, fraction_, 1.0f);
  step_ = step;
  if (!frontEnd_.pumpEvents()) closeRequested_ = true;
  const auto now = std::chrono::steady_clock::now();
  // The first report and a full bar are drawn even within the interval.
  if (drawn_ > 0 && now - lastDraw_ < kRedraw && fraction_ < 1) return;
  lastDraw_ = now;
  draw();
}

void LoadingScreen::draw() {
  platform::Window& w = frontEnd_.window();
  const float width = static_cast<float>(w.width()), height = static_cast<float>(w.height());
  // The smaller ratio keeps the layout inside the window: 1920x720 gives min(1.5, 1) = 1, so the
  // bar is 640 wide and starts at x 640.
  const float unit = std::min(width / 1280.0f, height / 720.0f);
  platform::UiDrawList list;
  platform::UiPainter paint(list);
  const float barW = 640 * unit, barH = 18 * unit;
  const float x = (width - barW) / 2, y = height * 0.3f;
  paint.text({0, height * 0.55f, width, 80 * unit}, "KESTROVA", 64 * unit, {1, 0.62f, 0.1f, 1});
  paint.fillRect({x - 3 * unit, y - 3 * unit, barW + 6 * unit, barH + 6 * unit},
                 {0.25f, 0.27f, 0.32f, 1});
  paint.fillRect({x, y, barW * fraction_, barH}, {1, 0.62f, 0.1f, 1});
  paint.text({0, y - 60 * unit, width, 40 * unit}, step_, 22 * unit, {0.85f, 0.87f, 0.9f, 1});
  auto& renderer = frontEnd_.renderer();
  renderer.clear({0.08f, 0.09f, 0.12f, 1});
  renderer.drawUi(list);
  frontEnd_.present();
  ++drawn_;
}

}  // namespace game
