/*
 * The longer key extends the shorter one: "b" with 2 gives "b2", and adding 3 gives "b23".
 */
#include "shared/SettingsKeys.h"

namespace keys {

std::string composed(std::string_view objectName, int modification) {
  return std::string(objectName) + std::to_string(modification);
}

std::string composed(std::string_view objectName, int modification, int variation) {
  return composed(objectName, modification) + std::to_string(variation);
}

}  // namespace keys
