#pragma once
// A light's state; on or off through the component's enabled flag. A directional light is a sun
// shining along its object's forward; the others are lamps (brake lights, police lights) whose
// glow their lenses' materials show: the renderer lights the world with the sun alone.

#include "platform/core/component.h"

namespace platform {

class Light : public Component {
  KESTROVA_COMPONENT(Light)
 public:
  static void reflect(TypeBuilder<Light>& t);

  float intensity = 1.0f;
  Color color = Color::white();
  float range = 10.0f;  // m
  bool directional = true;

  bool isOn() const { return isActiveAndEnabled(); }
  void setOn(bool on) { setEnabled(on); }
};

}  // namespace platform
