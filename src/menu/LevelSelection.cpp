/*
 * Steps through the level entries and keeps the arrows and the play button in line with the entry
 * shown. Being shown unlocks the entries that stored progress allows and jumps to the furthest
 * one; next and Previus then move the static counter. These paths end in showEntry, which turns
 * the counter into visible objects.
 */
#include "menu/LevelSelection.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "shared/SettingsKeys.h"

int LevelSelection::counter = 0;
platform::Handle<LevelSelection> LevelSelection::instance;

namespace {
void show(const LevelSelection::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.get()) g->setActive(on);
}
// The button on the entry's first child.
platform::Button* entryButton(const LevelSelection::ObjectRef& entry) {
  platform::GameObject* o = entry.get();
  // An entry that is gone or has no child yields null, which callers treat as not playable.
  if (!o || o->transform().childCount() == 0) return nullptr;
  return o->transform().child(0).gameObject().getComponent<platform::Button>();
}
}  // namespace

void LevelSelection::reflect(platform::TypeBuilder<LevelSelection>& t) {
  using L = LevelSelection;
  t.staticField("counter", &L::counter)
      .field("levels", &L::levels)
      .field("nexTButton", &L::nexTButton)
      .field("PreviousButton", &L::PreviousButton)
      .field("PlayButton", &L::PlayButton)
      .op("UnlockLevels", &L::UnlockLevels)
      .op("next", &L::next)
      .op("Previus", &L::Previus)
      .op("DisplayCurrentLevel", &L::DisplayCurrentLevel);
}

int LevelSelection::levelsReached() {
  return std::clamp(platform::settings().getInt(keys::levels), 0, kPlayableLevels - 1);
}

void LevelSelection::onShown() {
  instance = this;
  UnlockLevels();
}

void LevelSelection::showEntry() {
  if (levels.empty()) return;
  // The counter is static and can outlive a list of another length, so it is brought into range
  // before indexing.
  counter = std::clamp(counter, 0, last());
  for (const ObjectRef& e : levels) show(e, false);
  const ObjectRef& entry = levels[static_cast<size_t>(counter)];
  show(entry, true);
  platform::Button* b = entryButton(entry);
  // Play appears only for an unlocked entry, so this depends on interactable being set beforehand.
  show(PlayButton, b && b->interactable);
}

void LevelSelection::DisplayCurrentLevel() {
  counter = levelsReached();
  if (counter == 0) {
    show(nexTButton, true);
    show(PreviousButton, false);
  } else if (counter == last()) {
    show(nexTButton, false);
    show(PreviousButton, true);
  }
  showEntry();
}

void LevelSelection::UnlockLevels() {
  DisplayCurrentLevel();
  const int reached = levelsReached();
  // With 3 stored, entries 0 to 3 are unlocked, that is levels 1 to 4; a shorter list ends the
  // loop earlier.
  for (int i = 0; i <= reached && i <= last(); ++i)
    if (platform::Button* b = entryButton(levels[static_cast<size_t>(i)])) b->interactable = true;
  // Shown again because the play button was decided before the loop unlocked the entry.
  DisplayCurrentLevel();
}

void LevelSelection::next() {
  if (counter < last()) {
    ++counter;
    show(nexTButton, true);
    show(PreviousButton, true);
  }
  // Tested after the step, so arriving at the last entry hides the arrow at once.
  if (counter == last()) {
    show(nexTButton, false);
    show(PreviousButton, true);
  }
  showEntry();
}

void LevelSelection::Previus() {
  if (counter > 0) {
    --counter;
    show(nexTButton, true);
    show(PreviousButton, true);
  }
  if (counter == 0) {
    show(nexTButton, true);
    show(PreviousButton, false);
  }
  showEntry();
}
