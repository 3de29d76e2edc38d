// One engine frame with many live components: the fixed cost the runtime adds to every frame.

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"

namespace {

class Spinner : public platform::Component {
  KESTROVA_COMPONENT(Spinner)
 public:
  float angle = 0;
  void onPhysicsStep() override { angle += 1.0f; }
  void onFrame() override { transform().setLocalEulerAngles({0, angle, 0}); }
  void onLateFrame() override { angle *= 0.999f; }
};

void BM_FrameWithComponents(benchmark::State& state) {
  platform::Engine engine;
  const int count = static_cast<int>(state.range(0));
  auto& root = engine.world().createObject("root");
  for (int i = 0; i < count; ++i)
    engine.world().createObject("o" + std::to_string(i), &root).addComponent<Spinner>();
  engine.frame();
  for (auto _ : state) engine.frame();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithComponents)->Arg(1000);

// The same frame with components that do nothing: the runtime's own dispatch cost.
class Idle : public platform::Component {
  KESTROVA_COMPONENT(Idle)
 public:
  void onFrame() override { benchmark::ClobberMemory(); }
};

void BM_FrameDispatchOnly(benchmark::State& state) {
  platform::Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.world().createObject("o").addComponent<Idle>();
  engine.frame();
  for (auto _ : state) engine.frame();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameDispatchOnly)->Arg(1000);

}  // namespace
