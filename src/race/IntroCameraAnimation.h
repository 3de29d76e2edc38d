#pragma once
// The race intro: the camera rig cuts through the four views tagged "CamPos", drifting back and
// fading its overlay, at 1.7 times normal speed, then hands over to the race camera and the
// race's user interface and switches the racers on. Every step is a delayed call by name in game
// time.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Camera;
class SpriteRenderer;
}  // namespace platform

class IntroCameraAnimation : public platform::Component {
  KESTROVA_COMPONENT(IntroCameraAnimation)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<IntroCameraAnimation>& t);

  // Game time runs this many times faster from CustomAwake to enableGo.
  static constexpr float kIntroTimeScale = 1.7f;

  platform::Handle<platform::SpriteRenderer> _localSprite;
  float _spriteFadeOutTime = 0;
  float _spriteFadeInTime = 0;
  float _motionSpeed = 0;
  // Entry i is shown at view i.
  std::vector<ObjectRef> _targetObjects;
  platform::Color _fadeInColor = platform::Color::clear();
  platform::Color _fadeOutColor = platform::Color::clear();
  platform::Handle<platform::Camera> _localCam;
  bool _spriteStatus = false;
  // Set by CustomAwake: the active objects tagged "CamPos", in scene order.
  std::vector<ObjectRef> _camPos;
  platform::Handle<platform::Camera> _raceCamera;
  ObjectRef Canvas;
  int _initialIndex = -1;
  // Set by CustomAwake: the parent of this object, the rig that is moved.
  ObjectRef _parent;
  bool _enable = false;

  // The timed steps, called by name.
  void CustomAwake();
  void moveToPosition();
  void activateObject();
  void setSprite();
  void depthSettings();
  void enableGo();

  // The per-frame steps while _enable is true.
  void animatePosition();
  void handleSpriteFadeOut();
  void handleSpriteFadeIn();

  void onStarted() override;
  void onFrame() override;

 private:
  void fadeTowards(platform::Color target, float rate);
};
