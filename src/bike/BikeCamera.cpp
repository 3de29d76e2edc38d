/*
 * Connects the player's bike with the camera, the on-screen controls and the dashboard. onStarted
 * takes the bike from GameManager; onFrame then fetches its controller and body again each frame,
 * handles tilt and keys, refreshes the dashboard and places the camera last. The control
 * operations only write inputs into BikeControl, whose physics step acts on them later. Switch
 * selects the placement: 0 is the chase view, higher numbers index cameraSwitchView, and a crash
 * overrides both. Without a target nothing here runs per frame.
 */
#include "bike/BikeCamera.h"

#include <string>
#include <string_view>

#include "bike/BikeControl.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"

using platform::Quat;
using platform::Vec3;
using platform::mathf::clamp;

bool BikeCamera::racepressed = false;
bool BikeCamera::istilt = false;

namespace {

constexpr float kRestPush = 500000;
constexpr float kRestCoolDown = 2;
// Compared with the number on the dashboard, not with the bike's own speed: 170 is reached at a
// speed of about 121.5, or 106.25 while shift is held.
constexpr int kHighSpeedShown = 170;

// Critically damped approach of `target`; `velocity` carries the motion between frames.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Paused: nothing moves, and the overshoot fix below would divide by zero.
  if (dt <= 0) return current;
  // A smooth time of zero would make the next line divide by zero.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the step went past the target from either side: going from 0 to 10, an out of 10.2
  // is set back to 10 and the velocity becomes 0, so the motion doesn't swing back.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = (out - target) / dt;
  }
  return out;
}

// Goes the short way round by moving the target next to current: from 350 to 10 the difference is
// 20, so it aims at 370. The result can therefore lie outside 0..360.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  return smoothDamp(current, current + platform::mathf::deltaAngle(current, target), velocity,
                    smoothTime, dt);
}

// Letter keys read as never pressed while the input layer has no such key. Each key's name is
// looked up once.
template <const char* Name>
bool keyPressed(const platform::Input& in) {
  static const std::optional<platform::Key> key = platform::keyNamed(Name);
  return key && in.getKeyDown(*key);
}
// Named arrays rather than literals, because keyPressed takes the name as a template argument and
// a string literal can't be one.
constexpr char kRestKey[] = "g", kRestartKey[] = "r", kPoliceKey[] = "e", kViewKey[] = "c";

void setText(const platform::Handle<platform::Text>& widget, std::string text,
             platform::Color color) {
  if (platform::Text* t = widget.get()) {
    t->text = std::move(text);
    t->color = color;
  }
}

}  // namespace

void BikeCamera::reflect(platform::TypeBuilder<BikeCamera>& t) {
  using C = BikeCamera;
  t.field("brakezone", &C::brakezone)
      .field("a", &C::a)
      .staticField("racepressed", &C::racepressed)
      .staticField("istilt", &C::istilt)
      .field("leftrightobj", &C::leftrightobj)
      .field("target", &C::target)
      .field("BikerMan", &C::BikerMan)
      .field("smooth", &C::smooth)
      .field("distance", &C::distance)
      .field("height", &C::height)
      .field("Angle", &C::Angle)
      .field("sensitivity", &C::sensitivity)
      .field("cameraSwitchView", &C::cameraSwitchView)
      .field("BikeUI.tachometerNeedle", &C::BikeUI, &BikeUIClass::tachometerNeedle)
      .field("BikeUI.barShiftGUI", &C::BikeUI, &BikeUIClass::barShiftGUI)
      .field("BikeUI.speedText", &C::BikeUI, &BikeUIClass::speedText)
      .field("BikeUI.GearText", &C::BikeUI, &BikeUIClass::GearText)
      .field("BikeUI.BikeDisplaySpeed", &C::BikeUI, &BikeUIClass::BikeDisplaySpeed)
      .field("lineOfSightMask", &C::lineOfSightMask)
      .field("yVelocity", &C::yVelocity)
      .field("xVelocity", &C::xVelocity)
      .field("Switch", &C::Switch)
      .field("gearst", &C::gearst)
      .field("thisAngle", &C::thisAngle)
      .field("restTime", &C::restTime)
      .field("myRigidbody", &C::myRigidbody)
      .field("bikeScript", &C::bikeScript)
      .field("PLValue", &C::PLValue)
      .field("InputCurve", &C::InputCurve)
      .field("xTilt", &C::xTilt)
      .op("BikeAccelForward", &C::BikeAccelForward)
      .op("BikeAccelBack", &C::BikeAccelBack)
      .op("BikeSteer", &C::BikeSteer)
      .op("BikeHandBrake", &C::BikeHandBrake)
      .op("BikeShift", &C::BikeShift)
      .op("bikerace", &C::bikerace)
      .op("RestBike", &C::RestBike)
      .op("CameraSwitch", &C::CameraSwitch)
      .op("PoliceLightSwitch", &C::PoliceLightSwitch)
      .op("Restart", &C::Restart)
      .op("ShowBikeUI", &C::ShowBikeUI);
}

// The view list and the rider are taken from the bike only here, while onFrame renews the
// controller and the body. With no race or no player bike, target keeps the value it had.
void BikeCamera::onStarted() {
  a = static_cast<int>(brakezone);
  GameManager* race = GameManager::instance.get();
  platform::GameObject* bike = race ? race->PlayerBike.get() : nullptr;
  if (!bike) return;
  target = bike->handle();
  bikeScript = bike->getComponent<BikeControl>();
  myRigidbody = bike->getComponent<platform::Rigidbody>();
  if (BikeControl* b = bikeScript.get()) {
    cameraSwitchView = b->bikeSetting.cameraSwitchView;
    BikerMan = b->bikeSetting.bikerMan;
  }
}

void BikeCamera::onFrame() {
  platform::GameObject* bike = target.get();
  if (!bike) return;
  BikeControl* control = bike->getComponent<BikeControl>();
  // Stored even when null, so that the control operations and ShowBikeUI, which go through
  // bikeScript, follow a changed target.
  bikeScript = control;
  myRigidbody = bike->getComponent<platform::Rigidbody>();
  // A target without a controller has nothing to steer or show.
  if (!control) return;
  xTilt = control->steer;

  auto& input = platform::Input::of(platform::engine());
  // With tilt on, this overwrites whatever BikeSteer set, every frame.
  if (GameManager::istilt) control->steerAmount = InputCurve.evaluate(input.acceleration().x);

  if (keyPressed<kRestKey>(input)) RestBike();
  if (keyPressed<kRestartKey>(input)) Restart();
  if (keyPressed<kPoliceKey>(input)) PoliceLightSwitch();

  const float dt = platform::gameTime().deltaTime();
  // moveTowards lands exactly on 0, which is what RestBike tests before it allows another push.
  if (restTime != 0) restTime = platform::mathf::moveTowards(restTime, 0, dt);

  ShowBikeUI();

  if (auto* cam = gameObject().getComponent<platform::Camera>())
    cam->fieldOfView = clamp(control->speed / 15, 60, 75);
  // Follows speed between two stops: 2.3 up to speed 34.5, 3 at 45, and 4.5 from 67.5 on. It has
  // to be set before place, since AdjustLineOfSight uses it as the ray length.
  distance = clamp(control->speed / 15, 2.3f, 4.5f);

  if (keyPressed<kViewKey>(input)) CameraSwitch();

  place(*control, bike->transform(), dt);
}

// The cases are tested in order of priority. After a crash the camera stays where it is and only
// turns to watch the rider, whichever view is selected.
void BikeCamera::place(BikeControl& bike, platform::Transform& bikeTransform, float dt) {
  platform::Transform& cam = transform();
  if (bike.crash) {
    if (platform::GameObject* rider = BikerMan.get()) cam.lookAt(rider->transform().position());
    return;
  }
  if (Switch == 0) {
    follow(bikeTransform, dt);
    return;
  }
  // A view list swapped for a shorter one leaves no view to go to.
  if (Switch < 0 || static_cast<size_t>(Switch) > cameraSwitchView.size()) return;
  // Views count from 1 because 0 means the chase view, so Switch 1 reads element 0.
  platform::GameObject* view = cameraSwitchView[static_cast<size_t>(Switch - 1)].get();
  if (!view) return;
  cam.setPosition(view->transform().position());
  // The position jumps to the view point but the rotation eases in: at dt 0.02 each frame covers a
  // tenth of the remaining turn.
  cam.setRotation(Quat::slerp(cam.rotation(), view->transform().rotation(), dt * 5));
}

void BikeCamera::follow(platform::Transform& bikeTransform, float dt) {
  platform::Transform& cam = transform();
  Vec3 camAngles = cam.eulerAngles();
  Vec3 bikeAngles = bikeTransform.eulerAngles();
  // Kept running so the pitch state stays warm, though the chase view holds a fixed pitch.
  smoothDampAngle(camAngles.x, bikeAngles.x + Angle, xVelocity, smooth, dt);
  float heading = smoothDampAngle(camAngles.y, bikeAngles.y, yVelocity, smooth, dt);

  // The rotation must be set before dir is computed, because dir is the backward direction of the
  // new rotation. The camera then sits along it from a point height above the bike, so the bike
  // stays in view while the heading catches up.
  cam.setRotation(Quat::euler(Angle, heading, 0));
  Vec3 dir = cam.rotation() * Vec3(0, 0, -1);
  Vec3 aim = bikeTransform.position() + Vec3(0, height, 0);
  float d = AdjustLineOfSight(aim, dir);
  cam.setPosition(aim + (dir + Vec3(1, 0, 0) * xTilt) * d);
}

// The ray runs from the aim point towards the camera, so a wall between them pulls the camera in
// to the point of the hit; with nothing in the way the full distance is returned.
float BikeCamera::AdjustLineOfSight(Vec3 from, Vec3 direction) {
  platform::RaycastHit hit;
  if (platform::PhysicsWorld::of(platform::engine())
          .raycast(from, direction, hit, distance, lineOfSightMask))
    return hit.distance;
  return distance;
}

void BikeCamera::ShowBikeUI() {
  BikeControl* bike = bikeScript.get();
  if (!bike) return;
  gearst = bike->currentGear;

  // The dashboard exaggerates: speed 100 shows as 140, or as 160 while shift is held. The cast
  // drops the fraction.
  BikeUI.BikeDisplaySpeed = static_cast<int>(bike->speed * (bike->shift ? 1.6f : 1.4f));
  if (platform::Text* t = BikeUI.speedText.get()) t->text = std::to_string(BikeUI.BikeDisplaySpeed);

  const int L = UIHandlerV2::lvlnumber;
  if (L != 3 && L != 8 && L != 9 && L != 10)
    if (GameManager* race = GameManager::instance.get())
      if (platform::GameObject* effect = race->uiboosteffect2.get()) {
        bool fast = BikeUI.BikeDisplaySpeed >= kHighSpeedShown;
        // Switches the effect only when its state has to change, not on every frame.
        if (fast != effect->activeSelf()) effect->setActive(fast);
      }

  showGear(*bike);

  // The needle angle grows by 1 for each 20 rpm: 0 rpm gives -175, 3500 gives 0 and 5200 gives 85.
  // From 5300 on it stays at 90.
  thisAngle = clamp(bike->motorRPM / 20 - 175, -180, 90);
  if (platform::Image* needle = BikeUI.tachometerNeedle.get())
    needle->transform().setRotation(Quat::euler(0, 0, -thisAngle));
}

void BikeCamera::showGear(const BikeControl& bike) {
  const auto& gear = BikeUI.GearText;
  const int g = bike.currentGear;
  // A manual bike holds currentGear 0 in both neutral and reverse, so NeutralGear must be tested
  // first. An automatic one has that flag cleared at set-up and shows N whenever it is nearly at
  // rest, whatever the gear.
  if (!bike.bikeSetting.automaticGear) {
    if (bike.NeutralGear)
      setText(gear, "N", platform::Color::white());
    else if (g != 0)
      setText(gear, std::to_string(g), platform::Color::green());
    else
      setText(gear, "R", platform::Color::red());
    return;
  }
  if (g >= 1 && bike.speed > 1)
    setText(gear, std::to_string(g), platform::Color::green());
  else if (bike.speed > 1)
    setText(gear, "R", platform::Color::red());
  else
    setText(gear, "N", platform::Color::white());
}

void BikeCamera::BikeAccelForward(float amount) {
  if (BikeControl* b = bikeScript.get()) b->accelFwd = amount;
  auto& store = platform::settings();
  // Any call counts, even with amount 0 or without a bike. Once the stored flag is set, later
  // calls stop here.
  if (store.getInt(keys::tutorial) != 0) return;
  // The first throttle press ends the hints for good.
  store.setInt(keys::tutorial, 1);
  if (GameManager* race = GameManager::instance.get()) race->DeactivateTutorial();
}

void BikeCamera::BikeAccelBack(float amount) {
  if (BikeControl* b = bikeScript.get()) b->accelBack = amount;
}

void BikeCamera::BikeSteer(float amount) {
  if (BikeControl* b = bikeScript.get()) b->steerAmount = amount;
}

void BikeCamera::BikeHandBrake(bool HBrakeing) {
  if (BikeControl* b = bikeScript.get()) b->brake = HBrakeing;
}

void BikeCamera::BikeShift(bool Shifting) {
  if (BikeControl* b = bikeScript.get()) b->shift = Shifting;
}

void BikeCamera::bikerace(bool pressed) {
  if (BikeControl* b = bikeScript.get()) b->israce = pressed;
}

// Frees a stuck bike: pushes it up and sets it level, facing the way the camera faces. The
// cool-down keeps repeated presses from stacking pushes; without a body it isn't started.
void BikeCamera::RestBike() {
  if (restTime != 0) return;
  platform::Rigidbody* body = myRigidbody.get();
  if (!body) return;
  body->addForce(Vec3::up() * kRestPush);
  body->moveRotation(Quat::euler(0, transform().eulerAngles().y, 0));
  restTime = kRestCoolDown;
}

void BikeCamera::CameraSwitch() {
  ++Switch;
  // With two views Switch runs 0, 1, 2, 0; with an empty list it stays at 0, the chase view.
  if (static_cast<size_t>(Switch) > cameraSwitchView.size()) Switch = 0;
}

void BikeCamera::PoliceLightSwitch() {
  platform::GameObject* bike = target.get();
  if (!bike) return;
  // Matched by type name: the lights belong to the bike's effects, not to the camera.
  platform::Component* lights = bike->getComponentNamed("PoliceLights");
  // The field is found by name through reflection, so a bike without the component or without that
  // field leaves PLValue unchanged.
  const platform::FieldInfo* active = lights ? lights->type().field("activeLight") : nullptr;
  if (!active) return;
  // Flips between 0 and 1; from the initial 0 the first press gives 1 and turns the lights on.
  PLValue = PLValue + 1 > 1 ? 0 : PLValue + 1;
  active->set(*lights, PLValue == 1);
}

void BikeCamera::Restart() {
  platform::engine().scenes().reload();
}
