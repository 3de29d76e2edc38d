/*
 * Looks up the animator parameter ids for Horizontal and Vertical when a component starts and
 * keeps them in statics shared by every instance; both read 0 until then.
 */
#include "bike/AnimatorHashes.h"

#include "platform/anim/animator.h"

int AnimatorHashes::_hotizontalAnimatorInput = 0;
int AnimatorHashes::_verticalAnimatorInput = 0;

void AnimatorHashes::reflect(platform::TypeBuilder<AnimatorHashes>& t) {
  t.staticField("_hotizontalAnimatorInput", &AnimatorHashes::_hotizontalAnimatorInput)
      .staticField("_verticalAnimatorInput", &AnimatorHashes::_verticalAnimatorInput);
}

void AnimatorHashes::onStarted() {
  _hotizontalAnimatorInput = platform::Animator::parameterId("Horizontal");
  _verticalAnimatorInput = platform::Animator::parameterId("Vertical");
}
