#pragma once
// The dashboard widgets the chase camera keeps up to date.

#include "platform/core/handle.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

struct BikeUIClass {
  platform::Handle<platform::Image> tachometerNeedle;
  platform::Handle<platform::Image> barShiftGUI;
  platform::Handle<platform::Text> speedText;
  platform::Handle<platform::Text> GearText;
  int BikeDisplaySpeed = 0;
};
