/*
 * Walks the lap in fixed steps and, on each side of the road, rolls for a tree or building and
 * then for a rock, adding the shapes to one mesh. A candidate is moved out past the barrier, set
 * to the ground height there and kept only if Clearance finds no centre-line sample too near. The
 * choices draw on a single Dice, so adding, removing or moving a roll changes what is placed after
 * it. On the coast a lighthouse is added last, without rolls.
 */
#include "content/track/scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "content/model/model_kit.h"
#include "content/track/road_profile.h"
#include "content/track/track_geometry.h"

namespace content {

using platform::Color;
using platform::Vec3;

namespace {

// A small deterministic source: the same seed gives the same scenery on every machine.
class Dice {
 public:
  // Seed 0 still starts at 12345: the shifts and xors in next() would turn a zero state into zero
  // again.
  explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  // Keeps the low 24 bits, which a float holds exactly, so the result can be 0 but stays below 1.
  // A chance of 0 therefore never succeeds and a chance of 1 always does.
  float next() {  // 0..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xffffff) / 16777216.0f;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }

 private:
  uint32_t state_;
};

// The centre line's points in 25 m cells: is a place clear of every part of the road?
class Clearance {
 public:
  explicit Clearance(const CentreLine& line) {
    for (const CentreLineSample& s : line.samples())
      cells_[key(s.position.x, s.position.z)].push_back(s.position);
  }
  // Tests against samples rather than the stretches between them, and ignores height, so road
  // passing above or below also counts. The reach is rounded up to cover the whole radius: 12.5 m
  // searches 3 by 3 cells, 30 m searches 5 by 5. A sample exactly at the radius is allowed.
  bool clear(Vec3 p, float radius) const {
    const int reach = static_cast<int>(std::ceil(radius / kCell));
    const auto [ci, cj] = key(p.x, p.z);
    for (int i = ci - reach; i <= ci + reach; ++i)
      for (int j = cj - reach; j <= cj + reach; ++j) {
        auto it = cells_.find({i, j});
        if (it == cells_.end()) continue;
        for (const Vec3& q : it->second)
          if ((q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z) < radius * radius) return false;
      }
    return true;
  }

 private:
  static constexpr float kCell = 25;
  // floor, not a plain cast: x = -1 must land in cell -1. Truncation would put it in cell 0 and
  // make the cells around zero twice as wide.
  static std::pair<int, int> key(float x, float z) {
    return {static_cast<int>(std::floor(x / kCell)), static_cast<int>(std::floor(z / kCell))};
  }
  std::map<std::pair<int, int>, std::vector<Vec3>> cells_;
};

// Factors above 1 brighten, so each channel is capped at 1; alpha is always set to 1.
Color shade(Color c, float f) {
  return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), 1};
}

constexpr Color kBark{0.36f, 0.24f, 0.14f, 1};
constexpr Color kPine{0.12f, 0.32f, 0.16f, 1};
constexpr Color kFir{0.08f, 0.25f, 0.17f, 1};
constexpr Color kPalmTrunk{0.55f, 0.42f, 0.26f, 1};
constexpr Color kFrond{0.28f, 0.55f, 0.2f, 1};
constexpr Color kStone{0.52f, 0.5f, 0.47f, 1};
constexpr Color kSandstone{0.72f, 0.62f, 0.46f, 1};

void pine(ModelKit& k, Vec3 b, float h, float tone) {
  k.tube(b - Vec3{0, 0.3f, 0}, b + Vec3{0, 0.3f * h, 0}, 0.04f * h, 0.03f * h, 5, kBark);
  const Color leaf = shade(kPine, tone);
  k.tube(b + Vec3{0, 0.2f * h, 0}, b + Vec3{0, 0.6f * h, 0}, 0.32f * h, 0, 6, leaf);
  k.tube(b + Vec3{0, 0.42f * h, 0}, b + Vec3{0, 0.82f * h, 0}, 0.24f * h, 0, 6, shade(leaf, 1.1f));
  k.tube(b + Vec3{0, 0.62f * h, 0}, b + Vec3{0, h, 0}, 0.15f * h, 0, 6, shade(leaf, 1.2f));
}

void fir(ModelKit& k, Vec3 b, float h, float tone) {
  k.tube(b - Vec3{0, 0.3f, 0}, b + Vec3{0, 0.2f * h, 0}, 0.035f * h, 0.03f * h, 5, kBark);
  k.tube(b + Vec3{0, 0.12f * h, 0}, b + Vec3{0, h, 0}, 0.2f * h, 0, 7, shade(kFir, tone));
}

// The trunk bends with the square of its height: at h = 9 the three joints lean out 0.12, 0.48 and
// 1.08 m. After the loop p is the top of the trunk, where the fronds are attached.
void palm(ModelKit& k, Dice& dice, Vec3 b, float h) {
  const float lean = dice.range(0, 2 * platform::kPi);
  const Vec3 dir{std::cos(lean), 0, std::sin(lean)};
  Vec3 p = b - Vec3{0, 0.3f, 0};
  for (int s = 1; s <= 3; ++s) {
    const float t = s / 3.0f;
    const Vec3 q = b + Vec3{0, h * t, 0} + dir * (0.12f * h * t * t);
    // Each piece ends at the radius the next one starts with (0.17, 0.14), so the joints show no
    // step.
    k.tube(p, q, 0.2f - 0.03f * s, 0.17f - 0.03f * s, 5, shade(kPalmTrunk, 1 - 0.08f * s));
    p = q;
  }
  for (int f = 0; f < 6; ++f) {
    const float a = lean + f * platform::kPi / 3 + dice.range(-0.2f, 0.2f);
    const Vec3 out{std::cos(a), 0, std::sin(a)}, side{-std::sin(a), 0, std::cos(a)};
    const Vec3 tip = p + out * (0.45f * h) - Vec3{0, 0.18f * h, 0};
    const Vec3 mid = p + out * (0.22f * h) + Vec3{0, 0.04f * h, 0};
    // A kite from the crown to the tip. At h = 9 its middle is 0.36 m above the crown and its tip
    // 1.62 m below, which makes the frond droop.
    k.panel({p + side * 0.1f, mid + side * (0.09f * h), tip, mid - side * (0.09f * h)},
            shade(kFrond, dice.range(0.85f, 1.15f)));
  }
}

void hut(ModelKit& k, Dice& dice, Vec3 b) {
  static const Color walls[] = {{0.35f, 0.62f, 0.85f, 1},
                                {0.95f, 0.9f, 0.8f, 1},
                                {0.9f, 0.45f, 0.4f, 1},
                                {0.5f, 0.8f, 0.6f, 1}};
  // next() stays below 1, so the index is 0 to 3; adding a colour means raising the 3.99 too.
  const Color wall = walls[static_cast<int>(dice.next() * 3.99f)];
  const float w = dice.range(2.5f, 3.5f), d = dice.range(2.5f, 3.2f), h = 2.4f;
  // The walls run from 0.4 m below the base point to h above it, and the roof's centre at h + 0.6
  // puts its lower edge on top of them.
  k.box(b + Vec3{0, h / 2 - 0.2f, 0}, {w, h + 0.4f, d}, wall);
  k.taperedBox(b + Vec3{0, h + 0.6f, 0}, {w + 0.5f, 1.2f, d + 0.5f}, 0.08f, 1, 0,
               {0.75f, 0.3f, 0.22f, 1});
  k.box(b + Vec3{0, 0.8f, d / 2}, {0.8f, 1.6f, 0.06f}, {0.3f, 0.22f, 0.16f, 1});
}

void rock(ModelKit& k, Dice& dice, Vec3 b, Color colour) {
  const float r = dice.range(0.8f, 2.6f);
  // The centre is only a quarter of r above the ground while the vertical radius is at least 0.45
  // r, so the underside is always buried.
  k.ellipsoid(b + Vec3{0, r * 0.25f, 0},
              {r, r * dice.range(0.45f, 0.8f), r * dice.range(0.7f, 1.1f)}, 3, 6,
              shade(colour, dice.range(0.85f, 1.1f)));
}

void log(ModelKit& k, Dice& dice, Vec3 b) {
  // Half a turn covers every direction, as a log looks nearly the same from either end.
  const float a = dice.range(0, platform::kPi), half = dice.range(1.5f, 2.6f);
  const Vec3 along{std::cos(a) * half, 0, std::sin(a) * half}, up{0, 0.3f, 0};
  k.tube(b - along + up, b + along + up, 0.3f, 0.28f, 6, kBark);
}

void lighthouse(ModelKit& k, Vec3 b) {
  const Color red{0.8f, 0.12f, 0.1f, 1}, white{0.94f, 0.94f, 0.92f, 1};
  k.tube(b - Vec3{0, 1, 0}, b + Vec3{0, 1, 0}, 4.0f, 3.8f, 10, kStone);
  // Bands start at 1, 5.5, 10 and 14.5 m and end at 19 m, where the gallery begins. Each starts at
  // the radius the one below ended with.
  for (int band = 0; band < 4; ++band) {
    const float y0 = 1 + band * 4.5f, y1 = y0 + 4.5f;
    k.tube(b + Vec3{0, y0, 0}, b + Vec3{0, y1, 0}, 2.4f - 0.18f * band, 2.22f - 0.18f * band, 10,
           band % 2 ? white : red);
  }
  k.tube(b + Vec3{0, 19, 0}, b + Vec3{0, 19.4f, 0}, 2.2f, 2.2f, 10, {0.2f, 0.2f, 0.22f, 1});
  k.tube(b + Vec3{0, 19.4f, 0}, b + Vec3{0, 21.4f, 0}, 1.2f, 1.2f, 10, {1, 0.92f, 0.55f, 1});
  k.tube(b + Vec3{0, 21.4f, 0}, b + Vec3{0, 23.2f, 0}, 1.5f, 0, 10, red);
}

}  // namespace

platform::Mesh sceneryMesh(const TrackGeometry& track) {
  platform::Mesh mesh;
  ModelKit k(mesh);
  const SceneryRecipe& recipe = track.plan.scenery;
  const bool coast = track.plan.style == TrackStyle::coast;
  Dice dice(recipe.seed);
  const Clearance clearance(track.centreLine);
  // For a 12 m road this is 8.5 m to the barrier plus 2 m of margin, 10.5 m from the centre line.
  const float wall = road_profile::barrierOffset(track.plan.roadWidth) + 2;
  const float lap = track.lapLength();
  auto ground = [&](Vec3 p) { return Vec3{p.x, track.groundGrid.heightAt(p.x, p.z), p.z}; };
  constexpr float kStep = 11;  // metres along the lap between chances
  for (float d = 0; d < lap; d += kStep) {
    const Pose pose = track.poseAt(d);
    for (float side : {-1.0f, 1.0f}) {
      // On a banked road `right` is tilted. Flattening and normalizing it again keeps the offsets
      // below true horizontal distances.
      Vec3 flat = pose.right;
      flat.y = 0;
      flat = flat.normalized() * side;
      if (dice.next() < recipe.trees) {
        const float out = wall + dice.range(2, 45);
        const Vec3 at = ground(pose.position + flat * out + pose.forward * dice.range(-4, 4));
        // The roll for a building is made only on the coast and more than 20 m past the margin,
        // because && stops early. Reordering the conditions would use up extra rolls and change
        // the rest of the scenery.
        const bool building = coast && out > wall + 20 && dice.next() < 0.15f;
        // The whole lap is tested because a place beside one stretch may lie on another, as inside
        // a hairpin. A rejected place makes none of its shape's rolls.
        if (clearance.clear(at, wall + (building ? 4 : 2))) {
          if (building)
            hut(k, dice, at);
          else if (coast)
            palm(k, dice, at, dice.range(6, 10));
          else if (dice.next() < 0.6f)
            pine(k, at, dice.range(7, 13), dice.range(0.85f, 1.15f));
          else
            fir(k, at, dice.range(9, 16), dice.range(0.85f, 1.15f));
        }
      }
      if (dice.next() < recipe.rocks) {
        const Vec3 at = ground(pose.position + flat * (wall + dice.range(1, 30)));
        if (clearance.clear(at, wall + 2)) {
          if (!coast && dice.next() < 0.35f)
            log(k, dice, at);
          else
            rock(k, dice, at, coast ? kSandstone : kStone);
        }
      }
    }
  }
  if (coast) {
    // The lighthouse stands off the point of the lap farthest from its middle.
    Vec3 middle{};
    for (const CentreLineSample& s : track.centreLine.samples()) middle += s.position;
    // The 1 avoids a division by zero for a line without samples.
    middle = middle / static_cast<float>(std::max<size_t>(1, track.centreLine.samples().size()));
    Vec3 far = middle;
    for (const CentreLineSample& s : track.centreLine.samples())
      if (platform::distance(s.position, middle) > platform::distance(far, middle))
        far = s.position;
    Vec3 away = far - middle;
    away.y = 0;
    Vec3 at = ground(far + away.normalized() * 70);
    // Moves outward in 25 m steps while a road sample is within 30 m. Six steps at most take it
    // from 70 to 220 m beyond the farthest point, and the ground height is looked up again at
    // each.
    for (int tries = 0; tries < 6 && !clearance.clear(at, 30); ++tries)
      at = ground(at + away.normalized() * 25);
    lighthouse(k, at);
  }
  return mesh;
}

}  // namespace content
