#pragma once
// One bike modification (body colour, rims): how its variations show and what they cost.
// A data asset: the component sits on a data object of the scene and garage items refer to it.
// Variation v costs v × mod_Price and is bought once per bike; the choice is stored per bike
// under the bike's object name (keys::composed).

#include <string>
#include <vector>

#include "platform/core/component.h"

enum class Mod_Type {
  // Every material slot of each target's renderer takes the variation's material.
  ChangeMaterial = 0,
  // Each target's children are the variations; only the chosen child is shown.
  SwapObject = 1
};

class ModificationData : public platform::Component {
  KESTROVA_COMPONENT(ModificationData)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<ModificationData>& t);

  Mod_Type mod_Type = Mod_Type::ChangeMaterial;
  int mod_Price = 0;
  // Material names, one per variation (ChangeMaterial).
  std::vector<std::string> mod_Material;
  // The variation last applied from the store or chosen and owned; not read by the logic.
  int variationSelected = 0;

  // Applies the stored choice of modification mod_Index of bike item_Name.
  void Initialize(const std::string& item_Name, int mod_Index,
                  const std::vector<ObjectRef>& targetObject);
  void ApplyModification(const std::vector<ObjectRef>& targetObject, int targetIndex);
  // 0 when the variation may be used without paying (it is then stored as the choice), else
  // its price.
  int PurchaseCheck(const std::string& item_Name, int mod_Index, int targetIndex);
  // 0 after a purchase, else the unit price (cash must exceed the cost).
  int PurchaseMod(const std::string& item_Name, int mod_Index, int targetIndex);
};
