#pragma once
// Delayed calls by operation name and waiting routines, both owned per component.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace platform {

class Component;
class Time;

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Logs and ignores a name that is not a no-argument operation of the component's type.
  void invoke(Component& target, std::string_view method, float delay, float repeatRate = -1);
  void cancel(const Component& target);
  void cancel(const Component& target, std::string_view method);
  bool isInvoking(const Component& target, std::string_view method) const;
  size_t pendingInvokes() const { return invokes_.size(); }

  void start(Component& owner, Routine routine);
  void stopRoutines(const Component& owner);
  size_t runningRoutines() const;

  // Frame phases.
  void resumeRoutines();
  void runDueInvokes();
  void clear();

 private:
  struct Invoke {
    Handle<Component> target;
    std::string method;
    double due;
    float repeat;
    uint64_t seq;
  };
  struct Running {
    Handle<Component> owner;
    HandleId ownerId;
    Routine::Handle handle;
    double due = 0;
    uint64_t frame = 0;
  };
  bool step(Running& r);  // resumes once; false when finished
  void arm(Running& r);

  const Time& time_;
  std::vector<Invoke> invokes_;
  std::vector<Running> routines_;
  uint64_t seq_ = 0;
  bool resuming_ = false;
  Routine::Handle current_;
  bool currentStopped_ = false;
};

}  // namespace platform
