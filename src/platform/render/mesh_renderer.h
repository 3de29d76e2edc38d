#pragma once
// Draws its object's MeshFilter mesh with one material per slot. sharedMaterial() is the
// material as given, possibly held by other renderers too; material() gives this renderer its
// own copy on the first call and keeps returning that copy, so changing it touches no one else.
// Content files name materials ("materialNames"), resolved through the engine's MaterialLibrary;
// a copy keeps the name of the material it came from.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/bounds.h"
#include "platform/render/material.h"

namespace platform {

class MeshRenderer : public Component {
  KESTROVA_COMPONENT(MeshRenderer)
 public:
  bool castShadows = true;
  bool receiveShadows = true;

  static void reflect(TypeBuilder<MeshRenderer>& t);

  // Slot 0; null when there are no slots.
  SharedMaterial sharedMaterial() const;
  void setSharedMaterial(SharedMaterial m);
  const std::vector<SharedMaterial>& sharedMaterials() const { return slots_; }
  void setSharedMaterials(std::vector<SharedMaterial> ms);
  // Slot 0 as this renderer's own copy; null when there are no slots or slot 0 is empty.
  SharedMaterial material();
  // Every slot as this renderer's own copy.
  std::vector<SharedMaterial> materials();
  bool usesOwnCopy(size_t slot) const { return slot < owned_.size() && owned_[slot]; }

  std::vector<std::string> materialNames() const;
  // Unknown names are logged and leave their slot empty.
  void setMaterialNames(std::vector<std::string> names);

  // The world-space box around the mesh (the MeshFilter's) as the transform places it; empty at
  // the object's position when there is no mesh.
  Bounds bounds() const;

 private:
  SharedMaterial own(size_t slot);
  std::vector<SharedMaterial> slots_;
  std::vector<bool> owned_;
};

}  // namespace platform
