#pragma once
// The animation state of a character: named parameters and IK goals, read by the (later) pose
// evaluation and written by game code.
//
// Parameters are of four kinds. Setting an unknown name adds it with the kind of the setter
// (logged once, at debug level, as that is how content often declares them); setting or reading a
// known name as another kind is ignored and logged once as a warning, except that getBool reads a
// trigger. A trigger stays set until consumeTrigger or resetTrigger clears it.
//
// Parameters also have ids (parameterId), the same for a name in every Animator of the run, for
// code that sets them every frame.
//
// IK pass: each frame, inside this Animator's onLateFrame (so after every component's onFrame,
// routines and delayed calls), each layer in ikLayers in turn calls onAnimatorIK(layer) on the
// shown AnimatorIKListener components of this object, in their component order.
//
// Pose: there are no clips; while it runs the Animator holds each of its `bones` at the local pose
// it had when the Animator was created (its bind pose), written just before the IK pass. A
// switched-off Animator leaves them alone, so a ragdoll can take over and, switched on again,
// the Animator puts the bones back.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace platform {

class AnimatorIKListener;

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AnimatorParameterType { Float, Int, Bool, Trigger };

class Animator : public Component {
  KESTROVA_COMPONENT(Animator)
 public:
  float speed = 1;
  // Layers whose IK pass runs, in this order.
  std::vector<int> ikLayers{0};
  // The character's bones (objects below this one) that it poses.
  std::vector<Handle<GameObject>> bones;

  static void reflect(TypeBuilder<Animator>& t);

  bool hasParameter(std::string_view name) const;
  std::optional<AnimatorParameterType> parameterType(std::string_view name) const;
  // Declares a parameter at its kind's zero; a name already there keeps its kind and value.
  void addParameter(std::string_view name, AnimatorParameterType type);
  size_t parameterCount() const { return params_.size(); }
  // The id of a parameter name; never 0. Distinct names get distinct ids (a clash is refused
  // with an error, and the later name gets 0).
  static int parameterId(std::string_view name);

  void setFloat(std::string_view name, float v);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int v);
  int getInteger(std::string_view name) const;
  void setBool(std::string_view name, bool v);
  bool getBool(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;
  // Whether the trigger was set; it is clear afterwards.
  bool consumeTrigger(std::string_view name);
  // By id; an id that parameterId never gave is ignored (logged once).
  void setFloat(int id, float v);
  float getFloat(int id) const;
  void setInteger(int id, int v);
  int getInteger(int id) const;
  void setBool(int id, bool v);
  bool getBool(int id) const;

  // Content and kestrova-sim see parameters as "name:kind=value" (kind float, int, bool or
  // trigger; a trigger's value is true while set). Writing replaces them all; bad entries are
  // logged and skipped.
  std::vector<std::string> parameters() const;
  void setParameters(std::vector<std::string> entries);

  void setIKPosition(AvatarIKGoal goal, Vec3 p);
  Vec3 getIKPosition(AvatarIKGoal goal) const;
  void setIKRotation(AvatarIKGoal goal, Quat q);
  Quat getIKRotation(AvatarIKGoal goal) const;
  // Weights are clamped to 0..1.
  void setIKPositionWeight(AvatarIKGoal goal, float w);
  float getIKPositionWeight(AvatarIKGoal goal) const;
  void setIKRotationWeight(AvatarIKGoal goal, float w);
  float getIKRotationWeight(AvatarIKGoal goal) const;
  // Where the head looks, and how much (0..1).
  void setLookAtPosition(Vec3 p) { lookAtPosition_ = p; }
  Vec3 lookAtPosition() const { return lookAtPosition_; }
  void setLookAtWeight(float w);
  float lookAtWeight() const { return lookAtWeight_; }

  void onCreated() override;
  void onLateFrame() override;

 private:
  struct Param {
    std::string name;
    AnimatorParameterType type;
    int id = 0;
    float f = 0;
    int i = 0;
    bool b = false;  // bools and triggers
  };
  struct Goal {
    Vec3 position;
    Quat rotation;
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  // Ops for bindings and kestrova-sim (string-argument form).
  void setTriggerOp(std::string name) { setTrigger(name); }
  void resetTriggerOp(std::string name) { resetTrigger(name); }

  struct BonePose {
    Handle<GameObject> bone;
    Vec3 position;
    Quat rotation;
    unsigned written = ~0u;  // the bone's transform version after the last write
  };
  const Param* find(std::string_view name) const;
  Param* find(int id);
  const Param* find(int id) const;
  // The name behind an id, or null (logged once) when no name has it.
  const std::string* nameOf(int id) const;
  void takeBindPose();
  // The parameter if it is of `type`, adding it when missing; null (logged) on a kind clash.
  Param* writable(std::string_view name, AnimatorParameterType type);
  // The parameter if it is of one of the kinds; null (logged on a clash) otherwise.
  const Param* readable(std::string_view name, AnimatorParameterType type,
                        AnimatorParameterType alsoOk) const;
  void warnClash(std::string_view name, AnimatorParameterType asked) const;
  Goal& goal(AvatarIKGoal g) { return goals_[static_cast<size_t>(g) % goals_.size()]; }
  const Goal& goal(AvatarIKGoal g) const { return goals_[static_cast<size_t>(g) % goals_.size()]; }

  std::vector<Param> params_;
  std::array<Goal, 4> goals_{};
  Vec3 lookAtPosition_;
  float lookAtWeight_ = 0;
  std::vector<BonePose> bindPose_;
  struct Listener {
    Handle<Component> component;
    AnimatorIKListener* listener;  // the same object, read only while the handle is live
  };
  std::vector<Listener> listeners_;  // the IK listeners among the components, as of:
  uint64_t listenersVersion_ = 0;
  bool listenersKnown_ = false;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace platform
