#pragma once
// The race's skid marks: one per scene, on an object with a MeshFilter and a MeshRenderer (a
// "transparent" material). Wheels lay mark points into a fixed ring of `maxMarks`; each point
// that continues another makes a quad strip segment, and the mesh of all segments (in ring slot
// order) is brought up to date in the late frame only when a mark was added: segments that came,
// went or whose marks were written change in place, the rest stay, and the object's MeshFilter
// gets it as a new mesh, so the renderer uploads it (a mesh given out is never changed: its
// storage moves on to the next one only when nothing else holds it, else it is copied). A mark's
// opacity is its vertex colour's alpha (black, alpha = intensity). Marks are stored in world
// coordinates: the object sits at the origin. The ring is written through AddSkidMark only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

struct markSection {
  platform::Vec3 pos;
  platform::Vec3 normal;
  platform::Vec3 tangentDir;  // the tangent's direction; its w is always 1
  float tangentW = 0;
  platform::Vec3 posl, posr;  // the strip's left and right edges
  float intensity = 0;
  int lastIndex = -1;  // the mark this one continues, −1 when it starts a trail
};

class Skidmarks : public platform::Component {
  KESTROVA_COMPONENT(Skidmarks)
 public:
  static void reflect(platform::TypeBuilder<Skidmarks>& t);

  int maxMarks = 1024;
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  float minDistance = 0.1f;  // not read
  int indexShift = 0;        // not read
  int numMarks = 0;
  std::vector<markSection> skidmarks;
  bool updated = false;
  bool skidmake = false;  // not read

  // Lays one mark point continuing mark `lastIndex` (negative: a new trail); returns its index,
  // or −1 for a negative intensity.
  int AddSkidMark(platform::Vec3 pos, platform::Vec3 normal, float intensity, int lastIndex);
  // The segments the mesh holds after the last rebuild.
  int segmentCount() const { return segments_; }
  // The mesh of the ring as it is now, made from scratch: what the drawn one always equals.
  platform::Mesh wholeMesh() const;

  void onCreated() override;
  void onStarted() override;
  void onLateFrame() override;

 private:
  bool live(int slot) const;
  void rebuild();
  void writeSegment(size_t at, int slot);
  void insertSegment(size_t at, int slot);
  void eraseSegment(size_t at);
  void touch(int slot);
  int segments_ = 0;
  std::shared_ptr<platform::Mesh> mesh_;  // the drawn mesh, as last given to the MeshFilter
  std::vector<uint8_t> inMesh_;           // per ring slot: its segment is in mesh_
  std::vector<uint8_t> touched_;          // per ring slot: written since the last rebuild
};
