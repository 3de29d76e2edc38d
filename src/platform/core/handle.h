#pragma once
// Weak, generation-checked references to engine objects. A handle reads as null once its target
// is destroyed; a slot is reused only with a new generation, so an old handle never sees the new
// occupant.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform {

class Object;

struct HandleId {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  constexpr bool operator==(const HandleId&) const = default;
};

class HandleRegistry {
 public:
  static HandleRegistry& instance();
  HandleId add(Object* object);
  void remove(HandleId id);
  Object* find(HandleId id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  size_t liveCount() const { return live_; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_{Slot{}};
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

// Base of everything a handle can point at.
class Object {
 public:
  Object() : id_(HandleRegistry::instance().add(this)) {}
  virtual ~Object() { HandleRegistry::instance().remove(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  HandleId handleId() const { return id_; }

 private:
  HandleId id_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* target) : id_(target ? target->handleId() : HandleId{}) {}
  Handle(const T& target) : id_(target.handleId()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : id_(other.id()) {}

  static Handle fromId(HandleId id) {
    Handle h;
    h.id_ = id;
    return h;
  }

  T* get() const {
    Object* o = HandleRegistry::instance().find(id_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return id_ == o.id_ || (!get() && !o.get()); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  HandleId id() const { return id_; }
  void reset() { id_ = {}; }

 private:
  HandleId id_;
};

}  // namespace platform
