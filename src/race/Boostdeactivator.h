#pragma once
// A boost-cancel object: while it is shown, no boost runs; it hides itself 4 s after it is shown.

#include "platform/core/component.h"

class Boostdeactivator : public platform::Component {
  KESTROVA_COMPONENT(Boostdeactivator)
 public:
  static void reflect(platform::TypeBuilder<Boostdeactivator>& t);

  void destroyit();

  void onShown() override;
  void onFrame() override;
};
