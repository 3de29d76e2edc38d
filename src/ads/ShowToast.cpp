/*
 * Stores the message before looking for an engine, so toastString changes even when none is
 * running and nothing shows.
 */
#include "ads/ShowToast.h"

#include "platform/core/engine.h"
#include "platform/services/toast.h"

std::string ShowToast::toastString;

void ShowToast::showToastMessage(const std::string& toastMsg) {
  toastString = toastMsg;
  if (platform::Engine* e = platform::Engine::currentOrNull())
    platform::Toast::of(*e).show(toastString, platform::Toast::kShort);
}
