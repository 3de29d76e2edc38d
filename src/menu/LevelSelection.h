#pragma once
// The level-selection carousel: one level entry at a time, previous and next arrows and a play
// button. A level is playable when the button on its entry's first child is interactable: level
// 1 and every level up to one past the highest won or skipped ("levels").

#include <vector>

#include "platform/core/component.h"

class LevelSelection : public platform::Component {
  KESTROVA_COMPONENT(LevelSelection)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  // The levels play can unlock; entries past them keep the state the scene gives them.
  static constexpr int kPlayableLevels = 10;

  static void reflect(platform::TypeBuilder<LevelSelection>& t);

  // 0-based index of the entry shown; entry i is level i + 1.
  static int counter;
  static platform::Handle<LevelSelection> instance;

  std::vector<ObjectRef> levels;
  ObjectRef nexTButton, PreviousButton, PlayButton;

  void onShown() override;

  void UnlockLevels();
  void next();
  void Previus();
  void DisplayCurrentLevel();

  // "levels" as play can have stored it: a damaged value reads as the nearest one in 0 to 9.
  static int levelsReached();

 private:
  void showEntry();
  int last() const { return static_cast<int>(levels.size()) - 1; }
};
