#pragma once
// The driver rig's animation-parameter ids, looked up once when the component starts.

#include "platform/core/component.h"

class AnimatorHashes : public platform::Component {
  KESTROVA_COMPONENT(AnimatorHashes)
 public:
  static void reflect(platform::TypeBuilder<AnimatorHashes>& t);

  static int _hotizontalAnimatorInput;
  static int _verticalAnimatorInput;

  void onStarted() override;
};
