#include "content/model/bike_model.h"

#include "content/model/model_kit.h"

namespace content {

using platform::Color;
using platform::Vec3;

namespace {

constexpr Color kBlack{0.06f, 0.06f, 0.07f, 1};
constexpr Color kDark{0.18f, 0.18f, 0.2f, 1};
constexpr Color kMetal{0.45f, 0.46f, 0.5f, 1};
constexpr Color kChrome{0.82f, 0.83f, 0.86f, 1};
constexpr Color kGlass{0.16f, 0.2f, 0.26f, 1};
constexpr Color kLamp{1.0f, 0.96f, 0.8f, 1};

// Both sides of the bike: x and -x.
template <typename F>
void mirrored(F part) {
  part(1.0f);
  part(-1.0f);
}

void frameAndEngine(ModelKit& k) {
  k.box({0, -0.1f, 0.08f}, {0.3f, 0.36f, 0.44f}, kDark);    // crankcase
  k.box({0, 0.12f, 0.16f}, {0.26f, 0.14f, 0.26f}, kMetal);  // cylinder head
  mirrored([&](float s) {
    k.tube({0.12f * s, 0.44f, 0.46f}, {0.14f * s, 0.04f, -0.26f}, 0.035f, 0.035f, 6, kMetal);
    k.tube({0.11f * s, -0.12f, -0.24f}, {0.1f * s, -0.35f, -0.72f}, 0.03f, 0.025f, 6, kMetal);
    // Forks: stanchion and the thicker slider.
    k.tube({0.09f * s, 0.44f, 0.56f}, {0.09f * s, 0.0f, 0.66f}, 0.028f, 0.028f, 6, kChrome);
    k.tube({0.09f * s, 0.02f, 0.655f}, {0.09f * s, -0.35f, 0.72f}, 0.036f, 0.034f, 6, kBlack);
    k.box({0.3f * s, 0.08f, 0.25f}, {0.1f, 0.03f, 0.04f}, kMetal);  // footpeg
  });
  k.box({0, 0.44f, 0.55f}, {0.24f, 0.04f, 0.08f}, kMetal);                    // bottom clamp
  k.tube({0, -0.12f, -0.24f}, {0, 0.38f, -0.32f}, 0.03f, 0.03f, 6, kChrome);  // rear shock
}

void exhausts(ModelKit& k, BikeStyle style) {
  mirrored([&](float s) {
    k.tube({0.12f * s, -0.22f, 0.22f}, {0.15f * s, -0.28f, -0.3f}, 0.035f, 0.035f, 6, kMetal);
    if (style == BikeStyle::sport)
      k.tube({0.15f * s, -0.24f, -0.3f}, {0.16f * s, -0.1f, -0.82f}, 0.07f, 0.055f, 8, kChrome);
    else
      k.tube({0.15f * s, -0.27f, -0.3f}, {0.16f * s, -0.12f, -0.82f}, 0.06f, 0.06f, 8, kBlack);
    k.tube({0.16f * s, -0.1f, -0.82f}, {0.16f * s, -0.1f, -0.84f}, 0.035f, 0.035f, 6, kBlack);
  });
}

// The painted panels go to `p` in white: their material carries the paint.
void bodywork(ModelKit& k, ModelKit& p, const BikeLook& look) {
  const Color paint = Color::white(), accent = look.accent;
  // Tank, seat and tail unit.
  p.taperedBox({0, 0.42f, 0.2f}, {0.36f, 0.24f, 0.44f}, 0.7f, 0.8f, -0.02f, paint);
  k.box({0, 0.545f, 0.2f}, {0.05f, 0.012f, 0.3f}, accent);  // stripe over the tank
  k.taperedBox({0, 0.47f, -0.22f}, {0.3f, 0.1f, 0.4f}, 0.9f, 0.95f, 0, kBlack);
  p.taperedBox({0, 0.44f, -0.6f}, {0.26f, 0.16f, 0.46f}, 0.55f, 0.9f, -0.03f, paint);
  k.box({0, 0.32f, -0.78f}, {0.18f, 0.04f, 0.12f}, kBlack);  // hugger under the lamp
  // Front mudguard over the wheel.
  p.taperedBox({0, 0.0f, 0.74f}, {0.14f, 0.04f, 0.36f}, 0.9f, 0.85f, 0, paint);
  if (look.style == BikeStyle::sport) {
    // Nose cowl, screen, headlight and the side panels down to a belly pan.
    p.taperedBox({0, 0.3f, 0.66f}, {0.42f, 0.5f, 0.22f}, 0.55f, 0.55f, -0.05f, paint);
    k.panel({Vec3{-0.12f, 0.55f, 0.66f}, Vec3{0.12f, 0.55f, 0.66f}, Vec3{0.07f, 0.68f, 0.56f},
             Vec3{-0.07f, 0.68f, 0.56f}},
            kGlass);
    k.box({0, 0.3f, 0.775f}, {0.18f, 0.08f, 0.02f}, kLamp);
    p.taperedBox({0, 0.08f, 0.28f}, {0.4f, 0.36f, 0.56f}, 0.92f, 0.8f, 0.04f, paint);
    k.taperedBox({0, -0.2f, 0.16f}, {0.34f, 0.16f, 0.5f}, 1.1f, 1.0f, 0, accent);
    mirrored([&](float s) {
      k.box({0.201f * s, 0.1f, 0.3f}, {0.01f, 0.06f, 0.4f}, accent);  // side stripe
    });
  } else {
    // Round headlight, radiator, small fly screen over the lamp.
    k.tube({0, 0.34f, 0.6f}, {0, 0.34f, 0.7f}, 0.1f, 0.11f, 10, kChrome);
    k.tube({0, 0.34f, 0.7f}, {0, 0.34f, 0.72f}, 0.095f, 0.08f, 10, kLamp);
    k.box({0, 0.1f, 0.42f}, {0.3f, 0.26f, 0.05f}, kBlack);
    p.taperedBox({0, 0.5f, 0.64f}, {0.22f, 0.1f, 0.04f}, 0.8f, 1, -0.03f, paint);
    mirrored([&](float s) {
      k.taperedBox({0.17f * s, 0.36f, 0.3f}, {0.04f, 0.14f, 0.22f}, 1, 0.7f, -0.03f, accent);
    });
  }
}

platform::Mesh handlebar() {
  platform::Mesh m;
  ModelKit k(m);
  k.tube({-0.27f, 0, 0}, {0.27f, 0, 0}, 0.016f, 0.016f, 6, kChrome);
  mirrored([&](float s) {
    k.tube({0.2f * s, 0, 0}, {0.31f * s, 0, 0}, 0.026f, 0.026f, 6, kBlack);
    k.box({0.16f * s, 0.012f, 0.03f}, {0.04f, 0.01f, 0.08f}, kMetal);  // lever
  });
  k.box({0, -0.01f, 0.04f}, {0.26f, 0.035f, 0.1f}, kMetal);  // top clamp
  k.box({0, 0.03f, 0.02f}, {0.12f, 0.05f, 0.06f}, kBlack);   // dials
  return m;
}

// Drawn in the rim's material: the rim is white and takes the rim colour, hub and disc take its
// tint, and the tyre is so dark that any rim colour leaves it black: one draw per wheel.
platform::Mesh wheel() {
  platform::Mesh m;
  ModelKit k(m);
  k.torus({0, 0, 0}, Vec3::right(), 0.24f, 0.06f, 18, 6, kBlack);
  k.tube({-0.035f, 0, 0}, {0.035f, 0, 0}, 0.19f, 0.19f, 14, Color::white());
  k.tube({-0.07f, 0, 0}, {0.07f, 0, 0}, 0.045f, 0.045f, 8, kMetal);   // hub
  k.tube({0.045f, 0, 0}, {0.052f, 0, 0}, 0.13f, 0.13f, 12, kChrome);  // brake disc
  // Three dark spokes across the rim show the wheel turning.
  for (int i = 0; i < 3; ++i) {
    const float a = platform::kPi * i / 3;
    const Vec3 d{0, std::sin(a), std::cos(a)};
    const Vec3 across{0, std::cos(a), -std::sin(a)};
    const Vec3 e0 = d * 0.18f, e1 = -d * 0.18f, w = across * 0.018f;
    for (float s : {1.0f, -1.0f}) {
      const Vec3 x0{0.036f * s, 0, 0}, x1{0.046f * s, 0, 0};
      k.block({e0 - w + x0, e0 + w + x0, e1 + w + x0, e1 - w + x0, e0 - w + x1, e0 + w + x1,
               e1 + w + x1, e1 - w + x1},
              kDark);
    }
  }
  return m;
}

// The rider in the seated bind pose; each bone's mesh in its own frame (see bike.json for the
// bones' places: shoulders and hips are where the joints' anchors are).
std::array<platform::Mesh, 7> rider(const BikeLook& look) {
  std::array<platform::Mesh, 7> bones;
  const Color suit = look.suit, paint = look.body, accent = look.accent;
  {
    ModelKit k(bones[0]);  // Pelvis
    k.taperedBox({0, -0.02f, 0}, {0.34f, 0.2f, 0.28f}, 1.05f, 0.95f, 0, suit);
  }
  {
    ModelKit k(bones[1]);  // Torso: waist at the pelvis joint, shoulders above
    k.taperedBox({0, 0.02f, 0.0f}, {0.3f, 0.4f, 0.2f}, 1.35f, 1.1f, 0.05f, suit);
    k.box({0, 0.04f, -0.105f}, {0.12f, 0.3f, 0.02f}, paint);  // back stripe
    k.box({0, 0.2f, 0.05f}, {0.14f, 0.05f, 0.16f}, suit);     // collar
  }
  {
    ModelKit k(bones[2]);  // Head: helmet and visor
    k.ellipsoid({0, 0.02f, 0}, {0.13f, 0.14f, 0.15f}, 7, 10, paint);
    k.taperedBox({0, 0.02f, 0.11f}, {0.2f, 0.08f, 0.08f}, 0.9f, 0.8f, 0, kGlass);
    k.box({0, 0.15f, -0.02f}, {0.04f, 0.02f, 0.22f}, accent);  // band over the crown
    k.box({0, -0.12f, 0}, {0.1f, 0.05f, 0.1f}, kBlack);        // chin
  }
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;  // ArmL is on the left (-x)
    ModelKit k(bones[3 + side]);
    // The hand reaches the grip of the bind pose, the elbow bends out and back.
    const Vec3 shoulder{0, 0.08f, -0.26f}, grip{0.06f * s, -0.6f, 0.28f};
    const Vec3 elbow = (shoulder + grip) * 0.5f + Vec3{0.07f * s, 0.1f, -0.06f};
    k.tube(shoulder, elbow, 0.055f, 0.05f, 6, suit);
    k.tube(elbow, grip, 0.05f, 0.04f, 6, suit);
    k.box(elbow, {0.07f, 0.06f, 0.05f}, paint);  // elbow pad
    k.box(grip, {0.07f, 0.07f, 0.08f}, kBlack);  // glove
  }
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;  // LegL on the left
    ModelKit k(bones[5 + side]);
    const Vec3 hip{0.16f * -s, 0.2f, -0.3f}, knee{0, 0, 0.02f}, foot{0.04f * s, -0.37f, 0.05f};
    k.tube(hip, knee, 0.075f, 0.065f, 6, suit);
    k.tube(knee, foot + Vec3{0, 0.06f, 0}, 0.06f, 0.05f, 6, suit);
    k.box(knee + Vec3{0.03f * s, 0, 0.04f}, {0.06f, 0.08f, 0.06f}, accent);  // knee slider
    k.box(foot + Vec3{0, 0.0f, 0.03f}, {0.09f, 0.12f, 0.2f}, kBlack);        // boot
  }
  return bones;
}

}  // namespace

BikeMeshes bikeMeshes(const BikeLook& look) {
  BikeMeshes out;
  ModelKit body(out.body), paint(out.paint);
  frameAndEngine(body);
  exhausts(body, look.style);
  bodywork(body, paint, look);
  out.handlebar = handlebar();
  out.wheel = wheel();
  ModelKit lamp(out.brakeLight);
  lamp.box({0, 0, 0}, {0.16f, 0.07f, 0.04f}, Color::white());
  out.rider = rider(look);
  return out;
}

}  // namespace content
