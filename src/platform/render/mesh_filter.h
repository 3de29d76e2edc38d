#pragma once
// The geometry its object draws with a MeshRenderer. Meshes are made in code, so there is no
// field for content files.

#include "platform/core/component.h"
#include "platform/render/bounds.h"
#include "platform/render/mesh.h"

namespace platform {

class MeshFilter : public Component {
  KESTROVA_COMPONENT(MeshFilter)
 public:
  SharedMesh mesh;

  // A copy shares its source's mesh.
  void copyStateFrom(const Component& source) override {
    mesh = static_cast<const MeshFilter&>(source).mesh;
  }

  // The box around the mesh's vertices in the object's own space; empty at the origin if none.
  Bounds localBounds() const;
};

}  // namespace platform
