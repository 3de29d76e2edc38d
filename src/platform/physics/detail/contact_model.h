#pragma once
// How shapes meet in every Bullet world here: the game's and the measured floor's, so the two
// cannot drift apart.

#include <btBulletCollisionCommon.h>

#include <memory>

namespace platform::detail {

class ContactModel {
 public:
  // `config` must outlive the model; the model must outlive every dispatcher it is applied to.
  explicit ContactModel(btCollisionConfiguration& config);
  ~ContactModel();
  ContactModel(const ContactModel&) = delete;
  ContactModel& operator=(const ContactModel&) = delete;

  // Boxes keep their faces against mesh triangles: separating axes, then the box's face clipped
  // against the triangle.
  void applyTo(btCollisionDispatcher& dispatcher, btDispatcherInfo& info);

  struct BoxTriangle;

 private:
  std::unique_ptr<BoxTriangle> boxTriangle_;
};

}  // namespace platform::detail
