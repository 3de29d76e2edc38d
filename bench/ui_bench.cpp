// The UI's costs: drawing its pictures at start-up (aim: about 20 ms), and building the draw
// list of a HUD-sized canvas every frame (texts, nine-sliced pads, a turned needle).

#include <benchmark/benchmark.h>

#include <string>

#include "content/ui_pictures.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/texture_library.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_painter.h"

namespace {

// The engine and its library are made once, outside the timed loop, so only addUiPictures is
// measured. Passes after the first add to a library that has already been filled.
void BM_UiPictures(benchmark::State& state) {
  platform::Engine engine;
  auto& lib = platform::TextureLibrary::of(engine);
  for (auto _ : state) content::addUiPictures(lib, KESTROVA_CONTENT_DIR);
}
BENCHMARK(BM_UiPictures)->Unit(benchmark::kMillisecond);

// Forty pads with labels, twenty counters and a needle: more than the race's HUD shows.
void BM_HudDrawList(benchmark::State& state) {
  platform::Engine engine;
  // Done before timing starts, so the cost of drawing the pictures stays out of the per-frame
  // figure.
  content::addUiPictures(platform::TextureLibrary::of(engine), KESTROVA_CONTENT_DIR);
  auto& root = engine.world().createObject("Canvas");
  root.addComponent<platform::Canvas>().matchWidthOrHeight = 0.5f;
  auto element = [&](platform::GameObject& parent, float x, float y, float w, float h) {
    auto& o = engine.world().createObject("e", &parent);
    auto& rt = o.addComponent<platform::RectTransform>();
    // With both anchors on one point, sizeDelta is the element's whole size, and anchoredPosition
    // is the offset from the parent's matching corner.
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0, 0};
    rt.anchoredPosition = {x, y, 0};
    rt.sizeDelta = {w, h, 0};
    return &o;
  };
  for (int i = 0; i < 40; ++i) {
    // Eight columns by five rows. For i = 10, i % 8 = 2 and the integer division i / 8 = 1, so the
    // pad sits at x = 320, y = 140; steps of 150 and 120 leave 20 between pads.
    auto* pad = element(root, 20.0f + (i % 8) * 150, 20.0f + (i / 8) * 120, 130, 100);
    pad->addComponent<platform::Button>();
    pad->addComponent<platform::Image>().sprite = "pad";
    auto* label = element(*pad, 0, 0, 130, 100);
    auto& t = label->addComponent<platform::Text>();
    t.text = "BRAKE";
    t.bold = true;
  }
  for (int i = 0; i < 20; ++i) {
    auto& t = element(root, 20, 660.0f - i * 30, 300, 30)->addComponent<platform::Text>();
    t.text = "Lap " + std::to_string(i) + " / 3  123 km/h";
    t.shadowColor = {0, 0, 0, 0.5f};
  }
  auto* needle = element(root, 530, 12, 220, 220);
  needle->addComponent<platform::Image>().sprite = "needle";
  needle->transform().setLocalEulerAngles({0, 0, 40});
  platform::UiDrawList list;
  for (auto _ : state) {
    platform::buildUiDrawList(engine, list);
    // Makes the vertex pointer count as used, so the optimiser cannot drop the work being timed.
    benchmark::DoNotOptimize(list.vertices.data());
  }
  // Read after the loop, so the counters describe the list as the last pass left it; three indices
  // make one triangle.
  state.counters["triangles"] = static_cast<double>(list.indices.size() / 3);
  state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
