#pragma once
// Which of the race's player bikes is ridden: the stored garage index, or the starter bike when
// the index is out of range (a damaged or hand-edited store). Race set-up and the race scene's
// builder agree on it.

#include <cstddef>

inline size_t chosenBikeIndex(int stored, size_t count) {
  return stored >= 0 && static_cast<size_t>(stored) < count ? static_cast<size_t>(stored) : 0;
}
