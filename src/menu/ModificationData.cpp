/*
 * Shows a bike's modification and handles buying its variations. Initialize reads the stored
 * choice and applies it; PurchaseCheck tells whether a variation is already owned, and PurchaseMod
 * pays for one. The two purchase methods change only the store and variationSelected, so the look
 * changes through ApplyModification alone. The store keeps two kinds of key: item and modification
 * hold the chosen index, and adding the variation gives the ownership mark.
 */
#include "menu/ModificationData.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/settings_store.h"
#include "shared/SettingsKeys.h"

void ModificationData::reflect(platform::TypeBuilder<ModificationData>& t) {
  using M = ModificationData;
  t.field("mod_Type", &M::mod_Type)
      .field("mod_Price", &M::mod_Price)
      .field("mod_Material", &M::mod_Material)
      .field("variationSelected", &M::variationSelected);
}

void ModificationData::Initialize(const std::string& item_Name, int mod_Index,
                                  const std::vector<ObjectRef>& targetObject) {
  variationSelected = platform::settings().getInt(keys::composed(item_Name, mod_Index));
  ApplyModification(targetObject, variationSelected);
}

void ModificationData::ApplyModification(const std::vector<ObjectRef>& targetObject,
                                         int targetIndex) {
  if (mod_Type == Mod_Type::ChangeMaterial) {
    // A variation beyond the list, or a material the library lacks (a damaged store, a scene
    // without the paints), leaves the bike as it is rather than drawing it without a material.
    if (targetIndex < 0 || static_cast<size_t>(targetIndex) >= mod_Material.size()) return;
    platform::SharedMaterial m = platform::findMaterial(mod_Material[targetIndex]);
    if (!m) return;
    for (const ObjectRef& target : targetObject) {
      platform::GameObject* o = target.get();
      auto* renderer = o ? o->getComponent<platform::MeshRenderer>() : nullptr;
      if (!renderer) continue;
      std::vector<platform::SharedMaterial> slots = renderer->sharedMaterials();
      // Every slot gets the same shared material, while the number of slots stays as it was.
      for (auto& slot : slots) slot = m;
      renderer->setSharedMaterials(std::move(slots));
    }
    return;
  }
  for (const ObjectRef& target : targetObject) {
    platform::GameObject* o = target.get();
    if (!o) continue;
    auto& t = o->transform();
    // An index that matches no child hides them all.
    for (size_t c = 0; c < t.childCount(); ++c)
      t.child(c).gameObject().setActive(static_cast<int>(c) == targetIndex);
  }
}

int ModificationData::PurchaseCheck(const std::string& item_Name, int mod_Index, int targetIndex) {
  auto& store = platform::settings();
  // Without the ownership mark the price is returned and nothing is stored: variation 3 at a
  // mod_Price of 500 gives 1500.
  if (store.getString(keys::composed(item_Name, mod_Index, targetIndex)) != keys::Purchased)
    return targetIndex * mod_Price;
  variationSelected = targetIndex;
  store.setInt(keys::composed(item_Name, mod_Index), targetIndex);
  return 0;
}

int ModificationData::PurchaseMod(const std::string& item_Name, int mod_Index, int targetIndex) {
  // Variation 0 is free: there is nothing to buy, and it never gets an ownership key.
  if (targetIndex <= 0) return 0;
  auto& store = platform::settings();
  const int cash = store.getInt(keys::PlayerCash);
  const int cost = targetIndex * mod_Price;
  // Cash must be strictly more than the cost: at a cost of 1500, 1500 is refused and 1501 leaves
  // 1. A refusal returns before anything is written.
  if (cost >= cash) return mod_Price;
  store.setString(keys::composed(item_Name, mod_Index, targetIndex), keys::Purchased);
  store.setInt(keys::PlayerCash, cash - cost);
  variationSelected = targetIndex;
  // A purchase also becomes the stored choice, so the next Initialize applies it.
  store.setInt(keys::composed(item_Name, mod_Index), targetIndex);
  return 0;
}
