#include "race/Deactivate1.h"

#include "platform/core/game_object.h"

void Deactivate1::reflect(platform::TypeBuilder<Deactivate1>& t) {
  t.op("hideit", &Deactivate1::hideit);
}

void Deactivate1::onShown() {
  // A call left from an earlier showing would cut this one short.
  cancelInvoke("hideit");
  invoke("hideit", 7.0f);
}

void Deactivate1::hideit() {
  gameObject().setActive(false);
}
