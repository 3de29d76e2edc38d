/*
 * Keeps a bike's modifications and turns a previewed variation into a pending purchase. Content
 * fills the list through reflected properties, onCreated hands each entry its bike name, index and
 * target parts, ModificationHandler previews and records a priced choice, and PurchaseMod buys the
 * one recorded last.
 */
#include "menu/Purchaseable.h"

#include "menu/ModificationData.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "shared/SettingsKeys.h"

template <int I>
std::string Purchaseable::modName() const {
  // Reading past the end gives an empty value and leaves the list alone; only the setters grow it.
  return I < static_cast<int>(modifications.size()) ? modifications[I].name : std::string();
}
template <int I>
void Purchaseable::setModName(std::string v) {
  modification(I)->name = std::move(v);
}
template <int I>
platform::Handle<ModificationData> Purchaseable::modData() const {
  return I < static_cast<int>(modifications.size()) ? modifications[I].mod_Data
                                                    : platform::Handle<ModificationData>();
}
template <int I>
void Purchaseable::setModData(platform::Handle<ModificationData> v) {
  modification(I)->mod_Data = v;
}
template <int I>
std::vector<platform::Handle<platform::GameObject>> Purchaseable::modTargets() const {
  return I < static_cast<int>(modifications.size())
             ? modifications[I].targetObject
             : std::vector<platform::Handle<platform::GameObject>>();
}
template <int I>
void Purchaseable::setModTargets(std::vector<platform::Handle<platform::GameObject>> v) {
  modification(I)->targetObject = std::move(v);
}

template <int I>
void Purchaseable::reflectModification(platform::TypeBuilder<Purchaseable>& t) {
  // For I = 1 the properties are "modifications.1.name", "modifications.1.mod_Data" and
  // "modifications.1.targetObject".
  const std::string prefix = "modifications." + std::to_string(I) + ".";
  t.property(prefix + "name", &Purchaseable::modName<I>, &Purchaseable::setModName<I>)
      .property(prefix + "mod_Data", &Purchaseable::modData<I>, &Purchaseable::setModData<I>)
      .property(prefix + "targetObject", &Purchaseable::modTargets<I>,
                &Purchaseable::setModTargets<I>);
  // The recursion registers indices 0 to 3 and must stop at compile time, or the templates would
  // be instantiated without end.
  if constexpr (I + 1 < kMaxModifications) reflectModification<I + 1>(t);
}

void Purchaseable::reflect(platform::TypeBuilder<Purchaseable>& t) {
  using P = Purchaseable;
  reflectModification<0>(t);
  t.field("item_Price", &P::item_Price)
      .field("purchaseIndex", &P::purchaseIndex)
      .field("purchase_ModIndex", &P::purchase_ModIndex)
      .field("bikeSpecs", &P::bikeSpecs)
      .op("InitializeModifications", &P::InitializeModifications);
}

PurchaseablesModification* Purchaseable::modification(int index) {
  // Properties may arrive in any order: index 2 on an empty list makes three entries, 0 and 1
  // blank. Growing can move the entries, so the returned pointer is for immediate use.
  if (static_cast<int>(modifications.size()) <= index) modifications.resize(index + 1);
  return &modifications[index];
}

void Purchaseable::onCreated() {
  InitializeModifications();
}

void Purchaseable::InitializeModifications() {
  for (size_t m = 0; m < modifications.size(); ++m)
    if (ModificationData* data = modifications[m].mod_Data.get())
      data->Initialize(name(), static_cast<int>(m), modifications[m].targetObject);
}

int Purchaseable::ModificationHandler(int mod_Index, int target_Index) {
  // A bad index or missing data also returns 0, which the caller cannot tell from a usable
  // variation.
  if (mod_Index < 0 || mod_Index >= static_cast<int>(modifications.size())) return 0;
  PurchaseablesModification& mod = modifications[mod_Index];
  ModificationData* data = mod.mod_Data.get();
  if (!data) return 0;
  // Applied before the price is known, so the player sees the variation even when it still has to
  // be bought.
  data->ApplyModification(mod.targetObject, target_Index);
  const int price = data->PurchaseCheck(name(), mod_Index, target_Index);
  // Only a priced variation becomes pending; previewing a usable one keeps the earlier pair.
  if (price != 0) {
    purchaseIndex = target_Index;
    purchase_ModIndex = mod_Index;
  }
  return price;
}

int Purchaseable::PurchaseMod() {
  // The pending pair is also a reflected field, so its range is checked again here.
  if (purchase_ModIndex < 0 || purchase_ModIndex >= static_cast<int>(modifications.size()))
    return 0;
  ModificationData* data = modifications[purchase_ModIndex].mod_Data.get();
  return data ? data->PurchaseMod(name(), purchase_ModIndex, purchaseIndex) : 0;
}

void Purchaseable::UpdateSpecs(platform::Image* first, platform::Image* second,
                               platform::Image* third) {
  platform::Image* bars[] = {first, second, third};
  for (size_t i = 0; i < 3; ++i)
    if (bars[i] && i < bikeSpecs.size()) bars[i]->fillAmount = bikeSpecs[i];
}

bool Purchaseable::owned() const {
  return platform::settings().getString(name()) == keys::Purchased;
}
