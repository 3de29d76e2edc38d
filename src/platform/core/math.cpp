/*
 * Vector, quaternion and angle helpers that take and return degrees, using radians only around the
 * trigonometric calls. Lengths near zero are caught by small limits and give a plain result, such
 * as 0 or the identity, instead of a division by almost nothing. Results of dot products are
 * clamped before acos or asin, since rounding can push them just past 1 and yield NaN.
 */
#include "platform/core/math.h"

namespace platform {

float angleBetween(Vec3 a, Vec3 b) {
  float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-12f) return 0.0f;
  return std::acos(mathf::clamp(dot(a, b) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

float signedAngle(Vec3 a, Vec3 b, Vec3 axis) {
  float angle = angleBetween(a, b);
  // The sign tells which side of the axis the turn lies on; swapping a and b flips it.
  return dot(axis, cross(a, b)) < 0.0f ? -angle : angle;
}

Vec3 projectOnPlane(Vec3 v, Vec3 normal) {
  float sq = normal.sqrMagnitude();
  if (sq < 1e-12f) return v;
  // Dividing by the squared length lets the normal have any length: v (1,2,0) with normal (0,2,0)
  // loses (0,2,0) and leaves (1,0,0).
  return v - normal * (dot(v, normal) / sq);
}

namespace {
// `n` of length 1.
Quat aroundUnitAxis(float degrees, Vec3 n) {
  // A quaternion stores half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}
}  // namespace

Quat Quat::angleAxis(float degrees, Vec3 axis) {
  return aroundUnitAxis(degrees, axis.normalized());
}

Quat Quat::euler(Vec3 d) {
  // Roll first, then pitch, then heading: q = heading * pitch * roll. The axes are of length 1
  // already (normalizing them gives the very same numbers).
  return aroundUnitAxis(d.y, Vec3::up()) * aroundUnitAxis(d.x, Vec3::right()) *
         aroundUnitAxis(d.z, Vec3::forward());
}

Quat Quat::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360, which must become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
  // Inverse of euler(): the rotation matrix R = Ry * Rx * Rz.
  Quat q = normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Matrix element m12 (row 1, column 2) = -sin(pitch).
  float m12 = 2.0f * (yz - wx);
  float sinPitch = mathf::clamp(-m12, -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float heading, roll;
  // Past this limit, about a quarter degree from straight up or down, the four elements below all
  // shrink with cos(pitch), and atan2 would be reading rounding noise.
  if (std::fabs(sinPitch) < 0.99999f) {
    float m02 = 2.0f * (xz + wy);
    float m22 = 1.0f - 2.0f * (xx + yy);
    float m10 = 2.0f * (xy + wz);
    float m11 = 1.0f - 2.0f * (xx + zz);
    heading = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Gimbal lock: fold the roll into the heading.
    float m20 = 2.0f * (xz - wy);
    float m00 = 1.0f - 2.0f * (yy + zz);
    // At pitch 90 only heading minus roll can be recovered: heading 30 with roll 10 comes back as
    // heading 20, roll 0.
    heading = std::atan2(-m20, m00);
    roll = 0.0f;
  }
  return {wrap360(pitch * kRadToDeg), wrap360(heading * kRadToDeg), wrap360(roll * kRadToDeg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-12f) return identity();
  Vec3 r = cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) r = cross(Vec3::right(), f);  // forward parallel to up
  r = r.normalized();
  // Rebuilt from f and r, so the up passed in is only a hint and need not be perpendicular to
  // forward.
  Vec3 u = cross(f, r);
  // Columns are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times one component, chosen so that it is not near zero. The
  // identity has trace 3, so s is 4 and w is 1; a half turn about up has trace -1 and takes the
  // m11 branch, where y is 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = dot(a, b);
  if (d > 0.999999f) return identity();
  if (d < -0.999999f) {
    // Opposite vectors have no cross product to serve as axis, so one perpendicular to a is made,
    // from up if a lies along right.
    Vec3 axis = cross(Vec3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = cross(a, b);
  // The parts are the sine and one plus the cosine of the full angle; normalizing them gives the
  // half-angle form without trigonometry.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = mathf::clamp01(t);
  float d = dot(a, b);
  // q and -q are the same rotation, so flipping b makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close to each other, sin(theta) nears zero as a divisor, so a straight blend is used and
  // normalized.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

float angleBetween(Quat a, Quat b) {
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  return 2.0f * std::acos(mathf::clamp(d, 0.0f, 1.0f)) * kRadToDeg;
}

Quat Quat::rotateTowards(Quat a, Quat b, float maxDegrees) {
  float angle = angleBetween(a, b);
  if (angle <= maxDegrees || angle < 1e-6f) return b;
  // With 90 degrees to go and a limit of 30, t is one third. A negative limit is clamped to t = 0
  // and stays at a.
  return slerp(a, b, maxDegrees / angle);
}

namespace mathf {
float repeat(float t, float length) {
  // floor() also lifts negative input: repeat(-30, 360) is 330. The length must not be zero.
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // Picks the short way, above -180 and up to 180: from 10 to 350 gives 340, then -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}
float lerpAngle(float a, float b, float t) {
  return a + deltaAngle(a, b) * clamp01(t);
}
float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  // Rises to length and falls back: pingPong(5, 3) is 3 - |5 - 3| = 1.
  return length - std::fabs(t - length);
}
}  // namespace mathf

}  // namespace platform
