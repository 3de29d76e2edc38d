#pragma once
// A light's state; on or off through the component's enabled flag.

#include "platform/core/component.h"

namespace platform {

class Light : public Component {
  KESTROVA_COMPONENT(Light)
 public:
  static void reflect(TypeBuilder<Light>& t);

  float intensity = 1.0f;
  Color color = Color::white();
  float range = 10.0f;  // m

  bool isOn() const { return isActiveAndEnabled(); }
  void setOn(bool on) { setEnabled(on); }
};

}  // namespace platform
