#pragma once
// Remembers what GameObject::getComponent<T>() answered for one object, for code that asks it
// about the same object every step. The answer is kept while the object's components stay as they
// were (componentsVersion), so it is always the one a fresh lookup would give, null included.

#include <cstdint>

#include "platform/core/game_object.h"

namespace platform {

template <class T>
class ComponentCache {
 public:
  T* get(const GameObject& object) {
    if (object.handleId() != objectId_ || object.componentsVersion() != version_) {
      objectId_ = object.handleId();
      version_ = object.componentsVersion();
      found_ = object.getComponent<T>();
    }
    return found_;
  }

 private:
  HandleId objectId_;
  uint64_t version_ = 0;
  T* found_ = nullptr;
};

}  // namespace platform
