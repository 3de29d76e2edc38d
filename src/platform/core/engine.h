#pragma once
// One running game: the world, its clocks, scheduler, scenes, random source and settings store,
// plus the platform services (physics, input, audio, ...) plugged in as modules. Runs the frame
// order: input, fixed steps, frame, routines, delayed calls, late frame, draw, end of frame.

#include <filesystem>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace platform {

class Engine;
class SettingsStore;

// A platform service that takes part in the frame.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void beforeFrame(Engine&) {}
  // After the components' physics-step callbacks: advance the simulation and deliver contacts.
  virtual void physicsStep(Engine&, float) {}
  virtual void draw(Engine&) {}
  virtual void beforeSceneUnload(Engine&) {}
};

struct EngineOptions {
  uint64_t seed = 1;
  // Folder of the settings store; empty keeps the store in memory only.
  std::filesystem::path dataDir;
};

class Engine {
 public:
  static constexpr float kHeadlessFrame = 1.0f / 60.0f;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this run; game code reaches the services through it.
  static Engine& current();
  static Engine* currentOrNull();

  World& world() { return world_; }
  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return scenes_; }
  Random& random() { return random_; }
  SettingsStore& store() { return *store_; }
  const std::filesystem::path& dataDir() const { return options_.dataDir; }

  // Components ask for their services every step: the answer is cached per module type.
  template <class M>
  M* module() const {
    const size_t id = moduleSlot<M>();
    if (id < moduleCache_.size() && moduleCache_[id].version == modulesVersion_)
      return static_cast<M*>(moduleCache_[id].module);
    M* found = nullptr;
    for (const auto& m : modules_)
      if (auto* t = dynamic_cast<M*>(m.get())) {
        found = t;
        break;
      }
    if (moduleCache_.size() <= id) moduleCache_.resize(id + 1);
    moduleCache_[id] = {found, modulesVersion_};
    return found;
  }
  template <class M>
  M& addModule(std::unique_ptr<M> module) {
    M& ref = *module;
    modules_.push_back(std::move(module));
    ++modulesVersion_;
    return ref;
  }

  void frame(float realDt = kHeadlessFrame);
  void runFrames(int count, float realDt = kHeadlessFrame);

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  EngineOptions options_;
  Time time_;
  Scheduler scheduler_{time_};
  World world_;
  SceneManager scenes_{world_, time_};
  Random random_;
  std::unique_ptr<SettingsStore> store_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  struct CachedModule {
    EngineModule* module = nullptr;
    uint64_t version = 0;
  };
  mutable std::vector<CachedModule> moduleCache_;
  uint64_t modulesVersion_ = 1;
  static size_t nextModuleSlot();
  template <class M>
  static size_t moduleSlot() {
    static const size_t slot = nextModuleSlot();
    return slot;
  }
  Engine* previous_ = nullptr;
  bool quitRequested_ = false;
};

// Shorthands for game code.
inline Engine& engine() {
  return Engine::current();
}
inline World& world() {
  return Engine::current().world();
}
inline Time& gameTime() {
  return Engine::current().time();
}
inline Random& random() {
  return Engine::current().random();
}
SettingsStore& settings();

}  // namespace platform
