#pragma once
// The headless toast display: keeps every toast with its length and logs it; nothing is drawn.

#include <string>
#include <vector>

#include "platform/services/toast.h"

namespace platform {

class ToastRecorder : public ToastDisplay {
 public:
  struct Shown {
    std::string text;
    double seconds = 0;
  };
  void show(const std::string& text, double seconds) override;
  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::vector<Shown> shown_;
};

}  // namespace platform
