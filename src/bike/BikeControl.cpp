/*
 * Simulates one motorbike on two wheel colliders, index 0 in front and index 1 at the rear, which
 * is the driven one. onCreated builds the wheels and the spark pool. Each physics step measures
 * speed, reads inputs, picks a gear, runs wheelPass per wheel for brakes, grip, boost and
 * suspension, then derives engine speed and torque and hands them to driveWheels. onFrame turns
 * the results into steering, lean and wheelie and keeps the body from rolling over. The crash
 * flag, set from outside, frees the body and switches to the visual wheels' colliders.
 */
#include "bike/BikeControl.h"

#include <cmath>

#include "bike/BikeAnimation.h"
#include "bike/WheelSkidmarks.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/light.h"
#include "platform/render/particle_effect.h"

using platform::mathf::clamp;
using platform::mathf::lerp;
using platform::mathf::moveTowards;

void BikeControl::reflect(platform::TypeBuilder<BikeControl>& t) {
  using B = BikeControl;
  // Dotted names spell the path through the nested structs, with one member pointer for each
  // level. Operations are registered under the same names that callers such as the invoke in
  // onCreated use, so both must change together.
  t.field("contactSparkle", &B::contactSparkle)
      .field("maximumContactSparkle", &B::maximumContactSparkle)
      .field("allContactParticles", &B::allContactParticles)
      .field("controlMode", &B::controlMode)
      .field("activeControl", &B::activeControl)
      .field("israce", &B::israce)
      .field("bikeWheels.wheels.wheelFront", &B::bikeWheels, &BikeWheels::wheels,
             &ConnectWheel::wheelFront)
      .field("bikeWheels.wheels.wheelBack", &B::bikeWheels, &BikeWheels::wheels,
             &ConnectWheel::wheelBack)
      .field("bikeWheels.wheels.AxleFront", &B::bikeWheels, &BikeWheels::wheels,
             &ConnectWheel::AxleFront)
      .field("bikeWheels.wheels.AxleBack", &B::bikeWheels, &BikeWheels::wheels,
             &ConnectWheel::AxleBack)
      .field("bikeWheels.setting.Radius", &B::bikeWheels, &BikeWheels::setting,
             &WheelSetting::Radius)
      .field("bikeWheels.setting.Weight", &B::bikeWheels, &BikeWheels::setting,
             &WheelSetting::Weight)
      .field("bikeWheels.setting.Distance", &B::bikeWheels, &BikeWheels::setting,
             &WheelSetting::Distance)
      .field("bikeLights.brakeLights", &B::bikeLights, &BikeLights::brakeLights)
      .field("bikeSounds.IdleEngine", &B::bikeSounds, &BikeSounds::IdleEngine)
      .field("bikeSounds.LowEngine", &B::bikeSounds, &BikeSounds::LowEngine)
      .field("bikeSounds.HighEngine", &B::bikeSounds, &BikeSounds::HighEngine)
      .field("bikeSounds.lowCrash", &B::bikeSounds, &BikeSounds::lowCrash)
      .field("bikeSounds.nitro", &B::bikeSounds, &BikeSounds::nitro)
      .field("bikeSounds.switchGear", &B::bikeSounds, &BikeSounds::switchGear)
      .field("bikeParticles.brakeParticleTemplate", &B::bikeParticles,
             &BikeParticles::brakeParticleTemplate)
      .field("bikeParticles.shiftParticle1", &B::bikeParticles, &BikeParticles::shiftParticle1)
      .field("bikeParticles.shiftParticle2", &B::bikeParticles, &BikeParticles::shiftParticle2)
      .field("contactSparkeList", &B::contactSparkeList)
      .field("Particle", &B::Particle)
      .field("bikeSetting.showNormalGizmos", &B::bikeSetting, &BikeSetting::showNormalGizmos)
      .field("bikeSetting.Speeds", &B::bikeSetting, &BikeSetting::Speeds)
      .field("bikeSetting.bikerMan", &B::bikeSetting, &BikeSetting::bikerMan)
      .field("bikeSetting.cameraSwitchView", &B::bikeSetting, &BikeSetting::cameraSwitchView)
      .field("bikeSetting.MainBody", &B::bikeSetting, &BikeSetting::MainBody)
      .field("bikeSetting.bikeSteer", &B::bikeSetting, &BikeSetting::bikeSteer)
      .field("bikeSetting.maxWheelie", &B::bikeSetting, &BikeSetting::maxWheelie)
      .field("bikeSetting.speedWheelie", &B::bikeSetting, &BikeSetting::speedWheelie)
      .field("bikeSetting.slipBrake", &B::bikeSetting, &BikeSetting::slipBrake)
      .field("bikeSetting.springs", &B::bikeSetting, &BikeSetting::springs)
      .field("bikeSetting.dampers", &B::bikeSetting, &BikeSetting::dampers)
      .field("bikeSetting.bikePower", &B::bikeSetting, &BikeSetting::bikePower)
      .field("bikeSetting.shiftPower", &B::bikeSetting, &BikeSetting::shiftPower)
      .field("bikeSetting.brakePower", &B::bikeSetting, &BikeSetting::brakePower)
      .field("bikeSetting.shiftCentre", &B::bikeSetting, &BikeSetting::shiftCentre)
      .field("bikeSetting.maxSteerAngle", &B::bikeSetting, &BikeSetting::maxSteerAngle)
      .field("bikeSetting.maxTurn", &B::bikeSetting, &BikeSetting::maxTurn)
      .field("bikeSetting.shiftDownRPM", &B::bikeSetting, &BikeSetting::shiftDownRPM)
      .field("bikeSetting.shiftUpRPM", &B::bikeSetting, &BikeSetting::shiftUpRPM)
      .field("bikeSetting.idleRPM", &B::bikeSetting, &BikeSetting::idleRPM)
      .field("bikeSetting.stiffness", &B::bikeSetting, &BikeSetting::stiffness)
      .field("bikeSetting.automaticGear", &B::bikeSetting, &BikeSetting::automaticGear)
      .field("bikeSetting.gears", &B::bikeSetting, &BikeSetting::gears)
      .field("bikeSetting.LimitBackwardSpeed", &B::bikeSetting, &BikeSetting::LimitBackwardSpeed)
      .field("bikeSetting.LimitForwardSpeed", &B::bikeSetting, &BikeSetting::LimitForwardSpeed)
      .field("bikeSetting.hitGround", &B::bikeSetting, &BikeSetting::hitGround)
      .field("SteerRotation", &B::SteerRotation)
      .field("grounded", &B::grounded)
      .field("MotorRotation", &B::MotorRotation)
      .field("crash", &B::crash)
      .field("steer", &B::steer)
      .field("brake", &B::brake)
      .field("slip", &B::slip)
      .field("Backward", &B::Backward)
      .field("steer2", &B::steer2)
      .field("accel", &B::accel)
      .field("shifmotor", &B::shifmotor)
      .field("curTorque", &B::curTorque)
      .field("powerShift", &B::powerShift)
      .field("shift", &B::shift)
      .field("flipRotate", &B::flipRotate)
      .field("speed", &B::speed)
      .field("efficiencyTable", &B::efficiencyTable)
      .field("efficiencyTableStep", &B::efficiencyTableStep)
      .field("shiftDelay", &B::shiftDelay)
      .field("Pitch", &B::Pitch)
      .field("PitchDelay", &B::PitchDelay)
      .field("shiftTime", &B::shiftTime)
      .field("currentGear", &B::currentGear)
      .field("NeutralGear", &B::NeutralGear)
      .field("motorRPM", &B::motorRPM)
      .field("wantedRPM", &B::wantedRPM)
      .field("w_rotate", &B::w_rotate)
      .field("myRigidbody", &B::myRigidbody)
      .field("shifting", &B::shifting)
      .field("Wheelie", &B::Wheelie)
      .field("deltaRotation1", &B::deltaRotation1)
      .field("deltaRotation2", &B::deltaRotation2)
      .field("bikeAnim", &B::bikeAnim)
      .field("accelFwd", &B::accelFwd)
      .field("accelBack", &B::accelBack)
      .field("steerAmount", &B::steerAmount)
      .field("isai", &B::isai)
      .op("customStifness", &B::customStifness)
      .op("ShiftUp", &B::ShiftUp)
      .op("ShiftDown", &B::ShiftDown)
      .op("ControlOnTurn", &B::ControlOnTurn);
}

namespace {
platform::Input& input() {
  return platform::Input::of(platform::engine());
}
// The clock that shiftDelay is measured on; it starts again with each level load.
float levelTime() {
  return static_cast<float>(platform::gameTime().timeSinceLevelLoad());
}
float angleBand(float roll) {
  // Roll in 0..360: strictly between 90 and 270 is upside down.
  return roll > 90.0f && roll < 270.0f ? 180.0f : 0.0f;
}
}  // namespace

bool BikeControl::hasAIController() const {
  // Computer riders carry their driver component; look it up by name so the bike needs no
  // knowledge of the riders' code.
  return gameObject().getComponentNamed("BikeAIController") != nullptr;
}

void BikeControl::playSound(const platform::Handle<platform::AudioSource>& source) {
  if (platform::AudioSource* s = source.get()) s->play();
}

// ---- set-up ---------------------------------------------------------------------------------

void BikeControl::onCreated() {
  bikeAnim = gameObject().getComponentInChildren<BikeAnimation>();
  // Automatic bikes have no neutral: wheelPass and driveWheels would otherwise go on treating the
  // engine as uncoupled, as the automatic branches of ShiftUp and ShiftDown leave the flag alone.
  if (bikeSetting.automaticGear) NeutralGear = false;
  myRigidbody = gameObject().getComponent<platform::Rigidbody>();
  // The handlebar's rest pose; onFrame applies the steering angle on top of it, so it must be read
  // before the first frame turns the bar.
  if (platform::GameObject* s = bikeSetting.bikeSteer.get())
    SteerRotation = s->transform().localRotation();

  const ConnectWheel& cw = bikeWheels.wheels;
  wheels.clear();
  // The order matters: wheelPass takes index 0 as the front wheel, suspension takes index 1 as the
  // rear, and onFrame turns the handlebar by wheel 0. Only the front gets a steering angle and
  // only the rear gets drive.
  wheels.push_back(
      SetWheelComponent(cw.wheelFront, cw.AxleFront, false, bikeSetting.maxSteerAngle, 0));
  wheels.push_back(SetWheelComponent(cw.wheelBack, cw.AxleBack, true, 0, 0));

  for (WheelComponent& w : wheels) {
    platform::WheelCollider* c = w.collider.get();
    if (!c) continue;
    auto& t = c->transform();
    platform::Vec3 p = t.localPosition();
    // Puts the collider on the bike's centre line, even if the visual wheel sits a little to one
    // side; otherwise the two contacts would push the bike into a roll or a turn.
    t.setLocalPosition({0, p.y, p.z});
    configureWheel(*c, /*setUp=*/true);
  }
  invoke("customStifness", 1.0f);

  platform::World& world = gameObject().world();
  platform::GameObject& pool = world.createObject("All Contact Particles", &gameObject());
  allContactParticles = pool.handle();
  if (platform::GameObject* spark = contactSparkle.get(); spark && maximumContactSparkle > 0) {
    // All the sparks are made up front with emission off, so a collision needn't create objects. A
    // copy without a particle effect stays in the pool object but isn't listed.
    for (int i = 0; i < maximumContactSparkle; ++i) {
      platform::GameObject& copy = world.instantiate(*spark);
      copy.transform().setPositionAndRotation(transform().position(), platform::Quat::identity());
      copy.transform().setParent(&pool.transform(), true);
      if (auto* p = copy.getComponent<platform::ParticleEffect>()) {
        p->emissionEnabled = false;
        contactSparkeList.emplace_back(p);
      }
    }
  }
}

// Copies the bike's settings to one wheel collider. The shape of the forward friction curve is
// written only at set-up; the later call from customStifness leaves it and renews the rest.
void BikeControl::configureWheel(platform::WheelCollider& c, bool setUp) {
  c.suspensionDistance = bikeWheels.setting.Distance;
  c.suspensionSpring.spring = bikeSetting.springs;
  c.suspensionSpring.damper = bikeSetting.dampers;
  c.radius = bikeWheels.setting.Radius;
  c.mass = bikeWheels.setting.Weight;
  if (setUp) {
    c.forwardFriction.asymptoteValue = 0.5f;
    c.forwardFriction.extremumSlip = 0.4f;
    c.forwardFriction.asymptoteSlip = 0.8f;
  }
  c.forwardFriction.stiffness = bikeSetting.stiffness;
  c.sidewaysFriction.asymptoteValue = 0.75f;
  c.sidewaysFriction.extremumSlip = 0.2f;
  c.sidewaysFriction.asymptoteSlip = 0.5f;
  c.sidewaysFriction.stiffness = bikeSetting.stiffness;
}

// Creates a physics wheel as a child of the bike, placed at the visual wheel but turned like the
// bike, so that the spin of the visual doesn't tilt it. Without a visual wheel the result has no
// collider, and the code that walks the wheels skips it.
WheelComponent BikeControl::SetWheelComponent(ObjectRef wheel, ObjectRef axle, bool drive,
                                              float maxSteer, float /*pos_y*/) {
  WheelComponent w;
  w.wheel = wheel;
  w.axle = axle;
  w.drive = drive;
  w.maxSteer = maxSteer;
  platform::GameObject* visual = wheel.get();
  if (!visual) {
    platform::log::error("bike \"{}\" has no visual wheel set", gameObject().path());
    return w;
  }
  platform::GameObject& o =
      gameObject().world().createObject(visual->name() + "WheelCollider", &gameObject());
  o.transform().setPositionAndRotation(visual->transform().position(), transform().rotation());
  w.collider = &o.addComponent<platform::WheelCollider>();
  // Only the player's bike leaves skid marks.
  if (!hasAIController()) o.addComponent<WheelSkidmarks>().skidCaller = gameObject();
  // Height of the wheel relative to the bike's origin, negative when below it. BikeAnimation uses
  // it to work out how far to raise a bike that is set upright.
  w.pos_y = o.transform().localPosition().y;
  if (platform::GameObject* a = axle.get()) w.startPos = a->transform().localPosition();
  return w;
}

// Overrides the configured stiffness with 4 and passes it to both wheels. The rear value is
// replaced again in each wheelPass, which divides this stiffness by slip.
void BikeControl::customStifness() {
  bikeSetting.stiffness = 4;
  for (WheelComponent& w : wheels)
    if (platform::WheelCollider* c = w.collider.get()) configureWheel(*c, /*setUp=*/false);
}

// ---- gears ----------------------------------------------------------------------------------

void BikeControl::ShiftUp() {
  float now = levelTime();
  if (now < shiftDelay) return;
  // Already in the top gear. With four entries in gears the highest index is 3.
  if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
  playSound(bikeSounds.switchGear);
  // A manual bike goes from reverse to neutral to first. Neutral is not a gear of its own but the
  // NeutralGear flag on top of currentGear 0, so leaving reverse takes two calls.
  if (!bikeSetting.automaticGear && currentGear == 0) {
    if (!NeutralGear) {
      NeutralGear = true;
    } else {
      NeutralGear = false;
      currentGear = 1;
    }
  } else {
    ++currentGear;
  }
  shiftTime = 1;
  // Blocks both shift directions for a second. The smoothed motorRPM needs time to settle on the
  // new ratio, and without the pause automaticGears could run up through several gears at once.
  shiftDelay = now + 1.0f;
}

void BikeControl::ShiftDown() {
  float now = levelTime();
  if (now < shiftDelay) return;
  // Already in reverse, the lowest state: gear 0 without the neutral flag.
  if (currentGear < 1 && !NeutralGear) return;
  playSound(bikeSounds.switchGear);
  // The mirror of ShiftUp for a manual bike: second, first, neutral, reverse. An automatic bike
  // steps straight from first to reverse.
  if (!bikeSetting.automaticGear) {
    if (currentGear == 0) {
      NeutralGear = false;
    } else if (currentGear == 1) {
      NeutralGear = true;
      currentGear = 0;
    } else {
      --currentGear;
    }
  } else {
    --currentGear;
  }
  shiftTime = 2;
  shiftDelay = now + 0.1f;
}

// ---- physics step ---------------------------------------------------------------------------

void BikeControl::readInputs() {
  // A bike that is not under control has its inputs zeroed, so it coasts. For a computer rider
  // neither branch touches them: steer, accel, shift and brake keep what was set from outside.
  if (!activeControl) {
    if (!isai) {
      steer = 0;
      accel = 0;
      shift = false;
      brake = false;
    }
    return;
  }
  if (isai) return;
  if (controlMode == ControlMode::touch) {
    // Forward wins when both pedals are held. In touch mode shift and brake aren't reset here,
    // because the on-screen controls set them directly and expect them to last until released.
    accel = accelFwd != 0 ? accelFwd : accelBack;
    // The limit is per physics step, not per second: from 0 to full steering takes two steps, 0.63
    // and then 1. Changing the step length changes how quick the steering feels.
    steer = moveTowards(steer, steerAmount, 0.63f);
  } else {
    shift = false;
    accel = 0;
    brake = false;
    if (crash) {
      steer = 0;
    } else {
      auto& in = input();
      steer = moveTowards(steer, in.getAxis("Horizontal"), 0.9f);
      accel = in.getAxis("Vertical");
      brake = in.getButton("Jump");
      shift = in.getKey(platform::Key::LeftShift) || in.getKey(platform::Key::RightShift);
    }
  }
}

// First and reverse change over only near standstill, so holding back at speed brakes first and
// selects reverse below speed 1. The rpm rule for shifting down needs gear 2 or higher and so
// can't drop a slow bike into reverse.
void BikeControl::automaticGears() {
  if (!bikeSetting.automaticGear) return;
  if (currentGear == 1 && accel < 0) {
    if (speed < 1) ShiftDown();
  } else if (currentGear == 0 && accel > 0) {
    if (speed < 5) ShiftUp();
  } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
    ShiftUp();
  } else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2) {
    ShiftDown();
  }
}

void BikeControl::onPhysicsStep() {
  const float dt = platform::gameTime().deltaTime();
  // Emission follows the shift input alone, even when boostPass refuses the boost. It runs ahead
  // of the body check, so it works for a bike without a body too.
  for (auto* p : {bikeParticles.shiftParticle1.get(), bikeParticles.shiftParticle2.get()})
    if (p) p->emissionRate = shift ? 50.0f : 0.0f;

  platform::Rigidbody* body = myRigidbody.get();
  if (!body) return;
  // Everything below, including the gear rules, boost and limits, uses this scaled speed.
  // driveWheels applies the same 2.7 to the wheel's surface speed so that the two can be compared.
  speed = body->velocity().magnitude() * 2.7f;
  // While ridden, the body can't roll about its z axis, as two wheels in line wouldn't hold it up.
  // A crash lifts the constraint so it can tumble. This also resets the centre of mass that
  // suspension moves in the air.
  if (!crash) {
    body->setConstraints(platform::RigidbodyConstraints::FreezeRotationZ);
    body->setCentreOfMass(bikeSetting.shiftCentre);
  } else {
    body->setConstraints(platform::RigidbodyConstraints::None);
    body->setCentreOfMass({0, 0, 0});
  }

  readInputs();
  brakeLightsStep();
  automaticGears();

  // Reverse: holding back in gear 0 at rest drives backwards under the negative ratio.
  float throttle = accel;
  if (speed < 1) Backward = true;
  // Any gear but 0 ends reverse mode. In gear 0 the throttle is flipped, so accel -1 becomes
  // throttle 1, and multiplied by a negative ratio it drives backwards. With gears[0] at -10 the
  // flip holds below speed 100; above that, holding back brakes.
  if (currentGear != 0 || !Backward) {
    Backward = false;
  } else if (speed < bikeSetting.gears[0] * -10.0f) {
    throttle = -throttle;
  }

  // Moves a tenth of the way to its goal each step: at full throttle from rest it runs 550, 1045,
  // 1490 towards 5500. driveWheels cuts the torque while the wheel turns faster than this, so the
  // smoothing makes the throttle build up gradually.
  wantedRPM = 0.9f * wantedRPM + 0.1f * (5500.0f * throttle);

  float rpmSum = 0;
  int driven = 0;
  for (size_t i = 0; i < wheels.size(); ++i) wheelPass(i, throttle, dt, rpmSum, driven);

  // One driven wheel needs no average, and with none the sum stays 0 and nothing is divided.
  if (driven >= 2) rpmSum /= static_cast<float>(driven);
  // currentGear must be a valid index into gears, which therefore needs at least one entry;
  // ShiftUp and ShiftDown keep to that range.
  const float ratio = bikeSetting.gears[static_cast<size_t>(currentGear)];
  // Wheel speed times ratio, followed by 5 percent per step: a wheel at 300 rpm in a ratio of 10
  // asks for 3000, so 1000 becomes 1100. The absolute value keeps the engine speed positive under
  // the negative reverse ratio.
  motorRPM = 0.95f * motorRPM + 0.05f * std::fabs(rpmSum * ratio);
  if (motorRPM > 5500.0f) motorRPM = 5200.0f;  // rev limiter
  // Picks the efficiency for the current engine speed: with a step of 250, 1100 rpm falls in band
  // 4. Speeds beyond the table use its last entry, so the table must not be empty.
  int band = static_cast<int>(motorRPM / efficiencyTableStep);
  band = std::clamp(band, 0, static_cast<int>(efficiencyTable.size()) - 1);
  const float torque = curTorque * ratio * efficiencyTable[static_cast<size_t>(band)];

  // Has to follow the wheel passes: it reads the wantedRPM they may have zeroed, and can replace
  // the brake torque they have just set.
  driveWheels(throttle, torque);
  engineSound();
}

void BikeControl::wheelPass(size_t i, float throttle, float dt, float& rpmSum, int& driven) {
  WheelComponent& w = wheels[i];
  platform::WheelCollider* c = w.collider.get();
  if (!c) return;
  const bool front = i == 0;

  if (w.drive) {
    float r;
    // What the engine feels from the wheel. In neutral it revs freely with the throttle; with the
    // brake held in a low gear it follows the throttle at idle scale instead of stalling with the
    // locked wheel; otherwise it is tied to the real wheel speed.
    if (NeutralGear)
      r = 2.0f * bikeSetting.idleRPM * throttle;
    else if (brake && currentGear <= 1)
      r = throttle * bikeSetting.idleRPM;
    else
      r = c->rpm();
    rpmSum += r;
    ++driven;
  }

  // A fallen rider's bike rolls on the visual wheels' own colliders.
  c->setEnabled(!crash);
  // Finds the visual wheels' colliders on the first pass and again if the number of wheels
  // changes, which saves a component lookup in each physics step.
  if (visualColliders_.size() != wheels.size()) {
    visualColliders_.assign(wheels.size(), {});
    for (size_t k = 0; k < wheels.size(); ++k)
      if (platform::GameObject* visual = wheels[k].wheel.get())
        visualColliders_[k] = visual->getComponent<platform::Collider>();
  }
  if (platform::Collider* own = visualColliders_[i].get()) own->setEnabled(crash);

  if (!brake && throttle >= 0) {
    // Also releases brake torque left from an earlier step, such as the 2000 that driveWheels sets
    // at the speed limit.
    c->brakeTorque = throttle == 0 ? engineBraking(w, *c) : 0.0f;
    slip = lerp(slip, 1.0f, 0.02f);
    // Remembers the wheel angle while rolling. The rear pass comes last, so the value kept is the
    // rear wheel's; the braking branch returns to it each step, which makes the visual wheel look
    // held.
    w_rotate = w.rotation;
  } else if (brake && throttle >= 0 && front) {
    // The front wheel keeps its brake torque under the hand brake.
  } else {
    if (brake && throttle > 0)
      slip = lerp(slip, bikeSetting.slipBrake, throttle * 0.01f);
    else
      slip = lerp(slip, 1.0f, speed > 1 ? 0.002f : 0.02f);
    // A zero wanted speed makes driveWheels cut the torque of any wheel still turning, so the
    // engine doesn't work against the brakes.
    wantedRPM = 0;
    c->brakeTorque = bikeSetting.brakePower;
    w.rotation = w_rotate;
  }

  if (!front) {
    // slip starts at 0 and has just moved towards its target; never divide by zero.
    float grip = bikeSetting.stiffness / std::max(slip, 1e-3f);
    c->forwardFriction.stiffness = grip;
    c->sidewaysFriction.stiffness = grip;
  }

  // Runs in each wheel's pass, so with two wheels the charge changes at twice the rate written in
  // boostPass: it drains by 20 a second and refills by 10.
  boostPass(dt);

  // Revolutions per minute times 6 is degrees per second: 60 rpm over 0.02 s adds 7.2 degrees. The
  // wrap keeps the angle within 0..360.
  w.rotation = platform::mathf::repeat(w.rotation + dt * c->rpm() * 360.0f / 60.0f, 360.0f);
  if (platform::GameObject* visual = w.wheel.get())
    visual->transform().setLocalRotation(platform::Quat::euler(w.rotation, 0, 0));

  suspension(i);
}

// The engine drags only the wheel it drives, through a slipper clutch: it passes the engine's
// 3000 N·m only up to the torque the tyre passes to the road at its peak grip under its present
// load, so a shut throttle slows the bike without ever locking the wheel, and the front keeps
// all its side grip. 3000 on both wheels, several times what a tyre passes, stopped the bike
// at 1.7 g; the load it threw onto the front wheel made the bike oversteer, and from 130 with a
// little steering it yawed 40 degrees off its path within a second.
float BikeControl::engineBraking(const WheelComponent& w, const platform::WheelCollider& c) const {
  constexpr float kEngineBraking = 3000;
  if (!w.drive) return 0;
  // The load comes from the ground contact, so a wheel in the air gets no engine braking.
  platform::WheelHit hit;
  if (!c.getGroundHit(hit)) return 0;  // nothing to slow against
  const platform::WheelFrictionCurve& f = c.forwardFriction;
  // With extremumValue 1, stiffness 4, a load of 1500 and radius 0.3 this is 1800, which is passed
  // on whole; at a load of 3000 it would be 3600 and is held to 3000. The stiffness is the one the
  // previous step left on the wheel.
  const float passed = std::fabs(f.extremumValue * f.stiffness) * hit.force * c.radius;
  return std::min(kEngineBraking, passed);
}

void BikeControl::boostPass(float dt) {
  // Boost runs from gear 2 and speed 50 while charge is left. Once powerShift reaches 0, shifmotor
  // locks it out until the charge has passed 20 again; otherwise a held button would flicker on
  // and off with each scrap of charge.
  if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
    platform::log::debug("IN NITRO SECTION");
    shifting = true;
    if (powerShift == 0) shifmotor = false;
    powerShift = moveTowards(powerShift, 0, 10.0f * dt);
    boostEffects(true);
    curTorque = powerShift > 0 ? bikeSetting.shiftPower : bikeSetting.bikePower;
  } else {
    shifting = false;
    if (powerShift > 20) shifmotor = true;
    boostEffects(false);
    powerShift = moveTowards(powerShift, 100, 5.0f * dt);
    curTorque = bikeSetting.bikePower;
  }
}

void BikeControl::suspension(size_t i) {
  WheelComponent& w = wheels[i];
  platform::WheelCollider* c = w.collider.get();
  platform::Rigidbody* body = myRigidbody.get();
  platform::GameObject* axle = w.axle.get();
  platform::WheelHit hit;
  // During a wheelie the front wheel counts as airborne even if its collider still touches,
  // because only the visual body is tilted up. The rear wheel goes by contact alone.
  bool onGround = c->getGroundHit(hit) && (i == 1 || Wheelie == 0);
  const float travel = bikeWheels.setting.Distance;
  float target = w.startPos.y - travel;  // fully out
  if (!onGround) {
    grounded = false;
    surfaceEffectsOff(i);
    bool anyDown = false;
    for (const WheelComponent& other : wheels)
      if (auto* oc = other.collider.get(); oc && oc->isGrounded()) anyDown = true;
    // Only with both wheels off the ground: a higher centre of mass, little angular drag and an
    // extra downward force bring the bike back to the road. In a wheelie the rear contact prevents
    // this.
    if (!anyDown && body) {
      body->setCentreOfMass({0, 0.2f, 0});
      body->angularDrag = 1;
      body->addForce({0, -10000.0f, 0});
    }
  } else {
    surfaceEffects(i, hit);
    if (platform::GameObject* visual = w.wheel.get(); visual && axle) {
      // The gap between the bottom of the visual wheel and the road, measured along the bike's up
      // axis. A wheel centre 0.5 above the contact with radius 0.3 leaves 0.2, so the axle goes
      // down by 0.2, within the travel either side of its start height.
      float d =
          platform::dot(visual->transform().position() - hit.point, transform().up()) - c->radius;
      target = clamp(axle->transform().localPosition().y - d, w.startPos.y - travel,
                     w.startPos.y + travel);
    }
    // Strong drag steadies a ridden bike on the road; a crashed one has none so that it can tumble
    // freely.
    if (body) body->angularDrag = crash ? 0.0f : 10.0f;
    // Both passes write this flag and the rear one runs last, so with two colliders it ends up
    // telling whether the rear wheel is down.
    grounded = true;
  }
  if (axle) {
    platform::Vec3 p = axle->transform().localPosition();
    axle->transform().setLocalPosition({p.x, target, p.z});
  }
}

void BikeControl::driveWheels(float throttle, float torque) {
  // Cuts the steering angle as speed grows. With a maxSteerAngle of 25, full lock is available up
  // to speed 25, while at 100 the divisor is 4 and full steering gives 6.25 degrees.
  const float steerDivisor =
      clamp(speed / bikeSetting.maxSteerAngle, 1.0f, bikeSetting.maxSteerAngle);
  for (WheelComponent& w : wheels) {
    platform::WheelCollider* c = w.collider.get();
    if (!c) continue;
    if (w.drive) {
      // The limit holds the driven wheel's own surface speed too: a wheel spinning far past the
      // ground (reverse's -10 ratio does it) would otherwise drive the bike on past the limit
      // when the torque is cut, to 76 in reverse against a limit of 60.
      const float limit =
          currentGear > 0 ? bikeSetting.LimitForwardSpeed : bikeSetting.LimitBackwardSpeed;
      const float wheelSpeed = std::fabs(c->spin()) * c->radius * 2.7f;
      // The wheel already turns faster than the throttle asks for. Absolute values make the test
      // work in reverse too.
      if (std::fabs(c->rpm()) > std::fabs(wantedRPM)) {
        c->motorTorque = 0;
      } else if (brake || throttle == 0 || NeutralGear) {
        c->motorTorque = 0;
      } else if (speed < limit && wheelSpeed < limit) {
        // Torque builds up over the steps and levels off at ten times the input: a torque of 20
        // gives 20, 38, 54.2 and so on towards 200. The other branches set it to 0, so the
        // build-up starts again after each cut.
        c->motorTorque = 0.9f * c->motorTorque + torque;
      } else {
        c->motorTorque = 0;
        c->brakeTorque = 2000;
      }
    }
    c->steerAngle = steer * (w.maxSteer / steerDivisor);
  }
}

// ---- frame ----------------------------------------------------------------------------------

void BikeControl::onFrame() {
  const float dt = platform::gameTime().deltaTime();
  if (activeControl && !bikeSetting.automaticGear) {
    auto& in = input();
    if (in.getKeyDown(platform::Key::PageUp)) ShiftUp();
    if (in.getKeyDown(platform::Key::PageDown)) ShiftDown();
  }

  steer2 = platform::mathf::lerpAngle(steer2, -(steer * bikeSetting.maxSteerAngle), dt);
  if (speed > 1)
    MotorRotation = platform::mathf::lerpAngle(
        MotorRotation, steer2 * bikeSetting.maxTurn * clamp(speed / 10.0f, 0, 1), dt * 10.0f);

  if (platform::GameObject* bar = bikeSetting.bikeSteer.get(); bar && !wheels.empty())
    if (auto* front = wheels[0].collider.get())
      bar->transform().setLocalRotation(SteerRotation *
                                        platform::Quat::euler(0, front->steerAngle, 0));

  platform::GameObject* body = bikeSetting.MainBody.get();
  if (!crash) {
    flipRotate = angleBand(transform().eulerAngles().z);
    // Limited before this frame's change, so the value can go slightly past maxWheelie until the
    // next frame.
    Wheelie = clamp(Wheelie, 0, bikeSetting.maxWheelie);
    if (shifting)
      Wheelie += bikeSetting.speedWheelie * dt / std::max(speed / 50.0f, 1e-3f);
    else
      Wheelie = moveTowards(Wheelie, 0, 2.0f * bikeSetting.speedWheelie * dt * 1.3f);
    float r = transform().localEulerAngles().z;
    deltaRotation1 = platform::Quat::euler(-Wheelie, 0, flipRotate - r + MotorRotation);
    // Cancels the roll of the physics body: a roll of 10 gives -10. Past 90 it settles upside down
    // instead, so a roll of 170 gives 10 and ends at 180. Lean and wheelie go only to the visual
    // MainBody through deltaRotation1 and leave the physics alone.
    deltaRotation2 = platform::Quat::euler(0, 0, flipRotate - r);
    if (platform::Rigidbody* rb = myRigidbody.get())
      rb->moveRotation(rb->rotation() * deltaRotation2);
    if (body) body->transform().setLocalRotation(deltaRotation1);
  } else {
    if (body) body->transform().setLocalRotation(platform::Quat::identity());
    // Without this the front wheel would go on counting as airborne in suspension after the crash.
    Wheelie = 0;
  }
}

void BikeControl::onCollisionEnter(const platform::Collision& collision) {
  playSound(bikeSounds.lowCrash);
  // Computer riders' bikes make the crash sound but no sparks.
  if (!hasAIController()) CollisionParticles(collision.firstContactPoint);
}

void BikeControl::ControlOnTurn() {
  platform::log::info("in controlonturn function");
  platform::log::info("steeramount = {}", steerAmount);
  // Steering within 0.1 of the centre is ignored, as are speeds up to 50 and a held shift. Each
  // call that passes halves the z velocity again: 40 becomes 20, then 10.
  if (steerAmount > 0.1f || steerAmount < -0.1f) {
    platform::log::info("in steer amount condition");
    if (speed > 50 && !shift) {
      if (platform::Rigidbody* rb = myRigidbody.get()) {
        platform::Vec3 v = rb->velocity();
        rb->setVelocity({v.x, v.y, 0.5f * v.z});
      }
      platform::log::info("velocity controlling working ");
    }
  }
}
