#pragma once
// Mixed into a component that places IK goals: the Animator on the same object calls it once per
// IK layer each frame, during the Animator's late-frame callback.

namespace platform {

class AnimatorIKListener {
 public:
  virtual ~AnimatorIKListener() = default;
  virtual void onAnimatorIK(int layer) = 0;
};

}  // namespace platform
