#pragma once
// The headless share sheet: keeps every shared text and logs it; nothing leaves the program.

#include <string>
#include <vector>

#include "platform/services/share.h"

namespace platform {

class ShareRecorder : public ShareSheet {
 public:
  void share(const std::string& text) override;
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

}  // namespace platform
