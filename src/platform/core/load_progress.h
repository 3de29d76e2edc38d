#pragma once
// How far a long load has got (building tracks, navigation meshes). The loading code reports
// its steps; a front end listens to draw a progress bar and keep its window answering. Without
// a listener a report costs a function call.

#include <functional>
#include <string_view>

namespace platform {

class LoadProgress {
 public:
  // fraction 0..1 of the whole load; step names what is being done ("Building the track").
  using Listener = std::function<void(float fraction, std::string_view step)>;

  // One listener at a time; an empty one removes it.
  static void setListener(Listener listener);
  static void report(float fraction, std::string_view step);
};

}  // namespace platform
