#include "app/game/desktop_services.h"

#include <memory>
#include <string>

#include "content/controls_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/control_map.h"
#include "platform/services/share.h"
#include "platform/services/toast.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/window/window.h"

namespace game {

namespace {

constexpr const char* kToastObject = "Toast";
// Over every canvas of the game, panels and ads included.
constexpr int kToastOrder = 1000;

// The toast is a small canvas of its own; it goes after its time on the real clock, so a
// paused race does not keep it up.
class ScreenToast : public platform::ToastDisplay, public platform::EngineModule {
 public:
  explicit ScreenToast(platform::Engine& engine) : engine_(engine) {}

  void show(const std::string& text, double seconds) override {
    hide();
    platform::World& world = engine_.world();
    platform::GameObject& root = world.createObject(kToastObject);
    root.addComponent<platform::Canvas>().sortingOrder = kToastOrder;
    platform::GameObject& card = world.createObject("Card", &root);
    auto& rect = card.addComponent<platform::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.5f, 0, 0};
    rect.pivot = {0.5f, 0, 0};
    rect.anchoredPosition = {0, 120, 0};
    rect.sizeDelta = {560, 64, 0};
    auto& image = card.addComponent<platform::Image>();
    image.sprite = "panel";
    image.color = {0.1f, 0.11f, 0.14f, 0.92f};
    platform::GameObject& label = world.createObject("Text", &card);
    auto& fill = label.addComponent<platform::RectTransform>();
    fill.anchorMin = {0, 0, 0};
    fill.anchorMax = {1, 1, 0};
    fill.sizeDelta = {-24, 0, 0};
    auto& t = label.addComponent<platform::Text>();
    t.text = text;
    t.fontSize = 26;
    t.bestFit = true;
    t.minSize = 14;
    t.maxSize = 26;
    shown_ = root;
    until_ = engine_.time().realtimeSinceStartup() + seconds;
  }

  void beforeFrame(platform::Engine& engine) override {
    if (shown_.get() && engine.time().realtimeSinceStartup() >= until_) hide();
  }

 private:
  void hide() {
    if (platform::GameObject* o = shown_.get()) engine_.world().destroy(*o);
    shown_ = {};
  }

  platform::Engine& engine_;
  platform::Handle<platform::GameObject> shown_;
  double until_ = 0;
};

// The toast display is owned by the Toast service; the engine calls it once a frame through
// this forwarder, which the display outlives only while the engine runs.
struct ToastClock : platform::EngineModule {
  ScreenToast* toast;
  explicit ToastClock(ScreenToast* t) : toast(t) {}
  void beforeFrame(platform::Engine& engine) override { toast->beforeFrame(engine); }
};

class ClipboardShare : public platform::ShareSheet {
 public:
  ClipboardShare(platform::Engine& engine, platform::Window& window)
      : engine_(engine), window_(window) {}
  void share(const std::string& text) override {
    window_.setClipboardText(text);
    platform::Toast::of(engine_).show("Copied to the clipboard");
  }

 private:
  platform::Engine& engine_;
  platform::Window& window_;
};

}  // namespace

void installDesktopServices(platform::Engine& engine, platform::Window& window,
                            const std::filesystem::path& contentRoot) {
  auto toast = std::make_unique<ScreenToast>(engine);
  engine.addModule(std::make_unique<ToastClock>(toast.get()));
  platform::Toast::of(engine).setDisplay(std::move(toast));
  platform::Share::of(engine).setSheet(std::make_unique<ClipboardShare>(engine, window));
  platform::ControlMap::of(engine).configure(engine, content::loadControls(contentRoot));
}

}  // namespace game
