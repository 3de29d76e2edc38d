#include "race/Deactivate.h"

#include "platform/core/game_object.h"

void Deactivate::reflect(platform::TypeBuilder<Deactivate>& t) {
  t.op("hideit", &Deactivate::hideit);
}

void Deactivate::onShown() {
  // A call left from an earlier showing would cut this one short.
  cancelInvoke("hideit");
  invoke("hideit", 3.0f);
}

void Deactivate::hideit() {
  gameObject().setActive(false);
}
