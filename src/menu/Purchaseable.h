#pragma once
// A bike in the garage (and, with the same name, in the race): its price, spec bars and
// modifications. The object's name is the bike's identity in the store. When the object is
// created it shows the modification variations stored for it.
//
// Content writes the modifications as "modifications.M.mod_Data", "modifications.M.targetObject"
// and "modifications.M.name" for M up to kMaxModifications - 1 (0 body colour, 1 rims).

#include <vector>

#include "menu/PurchaseablesModification.h"
#include "platform/core/component.h"

namespace platform {
class Image;
}

class Purchaseable : public platform::Component {
  KESTROVA_COMPONENT(Purchaseable)
 public:
  static constexpr int kMaxModifications = 4;

  static void reflect(platform::TypeBuilder<Purchaseable>& t);

  std::vector<PurchaseablesModification> modifications;
  int item_Price = 0;
  // The pending purchase: variation and modification the buy button buys.
  int purchaseIndex = 0;
  int purchase_ModIndex = 0;
  // Three values from 0 to 1.
  std::vector<float> bikeSpecs;

  void onCreated() override;

  void InitializeModifications();
  // Previews variation target_Index of modification mod_Index; returns its price (0: usable).
  int ModificationHandler(int mod_Index, int target_Index);
  // Buys the pending variation: 0 on success, else the unit price.
  int PurchaseMod();
  void UpdateSpecs(platform::Image* first, platform::Image* second, platform::Image* third);

  // Whether the bike is owned (its name key holds "Purchased").
  bool owned() const;

 private:
  PurchaseablesModification* modification(int index);
  template <int I>
  std::string modName() const;
  template <int I>
  void setModName(std::string v);
  template <int I>
  platform::Handle<ModificationData> modData() const;
  template <int I>
  void setModData(platform::Handle<ModificationData> v);
  template <int I>
  std::vector<platform::Handle<platform::GameObject>> modTargets() const;
  template <int I>
  void setModTargets(std::vector<platform::Handle<platform::GameObject>> v);
  template <int I>
  static void reflectModification(platform::TypeBuilder<Purchaseable>& t);
};
