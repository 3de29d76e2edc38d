/*
 * Joins the world, scheduler, clock and scenes, and drives them and the modules through one frame.
 * Pending starts run again after each stage that may create components, so that newcomers are
 * started before the next dispatch. Destroys and the pending scene load wait until the hooks and
 * drawing are over.
 */
#include "platform/core/engine.h"

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace platform {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(options_.seed) {
  world_.setScheduler(&scheduler_);
  world_.setClock([this] { return time_.time(); });
  scenes_.setUnloadListener([this] {
    for (size_t m = 0; m < modules_.size(); ++m) modules_[m]->beforeSceneUnload(*this);
  });
  store_ = options_.dataDir.empty()
               ? SettingsStore::openInMemory()
               : SettingsStore::open(options_.dataDir / SettingsStore::kFileName);
  // Engines nest: the destructor puts the previous one back, so they must be destroyed in reverse
  // order of creation.
  previous_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  for (auto& m : modules_) m->beforeSceneUnload(*this);
  world_.clear();
  scheduler_.clear();
  // Modules go after the world is cleared, so components torn down there can still reach them. The
  // new version number then outdates the pointers cached by module().
  modules_.clear();
  ++modulesVersion_;
  g_current = previous_;
}

Engine& Engine::current() {
  if (!g_current) {
    log::error("no engine is running");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::currentOrNull() {
  return g_current;
}

void Engine::frame(float realDt) {
  time_.beginFrame(realDt);
  // By index: a module may be added while the others run.
  for (size_t m = 0; m < modules_.size(); ++m) modules_[m]->beforeFrame(*this);
  world_.runPendingStarts();

  int steps = time_.takeFixedSteps();
  for (int i = 0; i < steps; ++i) {
    // The clock moves before the hooks, so they read the time of the step being run.
    time_.advanceFixedClock();
    time_.setInFixedStep(true);
    world_.dispatchPhysicsStep();
    for (size_t m = 0; m < modules_.size(); ++m)
      modules_[m]->physicsStep(*this, time_.fixedDeltaTime());
    time_.setInFixedStep(false);
    world_.runPendingStarts();
  }

  world_.dispatchFrame();
  scheduler_.resumeRoutines();
  scheduler_.runDueInvokes();
  world_.runPendingStarts();
  world_.dispatchLateFrame();
  for (size_t m = 0; m < modules_.size(); ++m) modules_[m]->draw(*this);

  world_.processDestroys();
  scenes_.applyPendingLoad();
}

void Engine::runFrames(int count, float realDt) {
  for (int i = 0; i < count && !quitRequested_; ++i) frame(realDt);
}

SettingsStore& settings() {
  return Engine::current().store();
}

}  // namespace platform

namespace platform {

size_t Engine::nextModuleSlot() {
  static size_t next = 0;
  return next++;
}

}  // namespace platform
