#pragma once
// The start-light sequence: its stages run on a routine in real time; when the start light has
// run the scene calls StartLightFunction, which hands over to the race and, 10 s later, marks the
// race as under way for the computer riders' pace.

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace platform {
class Camera;
}  // namespace platform

class GOAnimation : public platform::Component {
  KESTROVA_COMPONENT(GOAnimation)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<GOAnimation>& t);

  ObjectRef path3;
  ObjectRef blink4;
  ObjectRef blink5;
  platform::Handle<platform::Camera> _raceCamera;
  ObjectRef Canvas;
  // The sequence's own canvas, destroyed at the end.
  ObjectRef blinkcanvas;
  ObjectRef startLight;

  // The stages, in real time; started on the first frame.
  platform::Routine Manager();
  void StartLightFunction();
  // Called by name on a timer, in game time.
  void depthSettings();
  void destoryit();

  void onStarted() override;
};
