#pragma once
// Level-indexed scene groups: child L - 1 of such a group belongs to level L.

#include "platform/core/game_object.h"

// The group's child for level L, or null when the group or the child is missing.
inline platform::GameObject* levelChild(const platform::Handle<platform::GameObject>& group,
                                        int level) {
  platform::GameObject* g = group.get();
  if (!g || level < 1 || static_cast<size_t>(level) > g->transform().childCount()) return nullptr;
  return &g->transform().child(static_cast<size_t>(level - 1)).gameObject();
}
