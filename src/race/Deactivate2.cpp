#include "race/Deactivate2.h"

#include "platform/core/game_object.h"

void Deactivate2::reflect(platform::TypeBuilder<Deactivate2>& t) {
  t.op("hideit", &Deactivate2::hideit);
}

void Deactivate2::onShown() {
  // A call left from an earlier showing would cut this one short.
  cancelInvoke("hideit");
  invoke("hideit", 5.0f);
}

void Deactivate2::hideit() {
  gameObject().setActive(false);
}
