#pragma once
// One modification of a garage item: its data asset and the bike parts it changes.

#include <string>
#include <vector>

#include "platform/core/handle.h"

namespace platform {
class GameObject;
}
class ModificationData;

struct PurchaseablesModification {
  // A label for the editor; not read by the logic.
  std::string name;
  platform::Handle<ModificationData> mod_Data;
  std::vector<platform::Handle<platform::GameObject>> targetObject;
};
