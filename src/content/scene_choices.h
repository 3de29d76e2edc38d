#pragma once
// Named choices that a scene is built for ("level", "bike"): a group that names one builds only
// the child the choice picks, and leaves the others as data (see SceneLoader). A choice is asked
// with the number of children and answers the index to build, or nothing: build them all (no
// race is chosen, as when a test or a tool loads the scene to look at it).

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace content {

class SceneChoices {
 public:
  using Pick = std::function<std::optional<size_t>(size_t count)>;

  static SceneChoices& instance();
  void add(const std::string& name, Pick pick) { picks_[name] = std::move(pick); }
  // Null when no choice has that name.
  const Pick* find(const std::string& name) const;

 private:
  std::map<std::string, Pick> picks_;
};

// The race's choices, as race set-up reads them: "level" is the menu's level, "bike" the stored
// garage bike (the starter bike when the stored index is out of range). With no level chosen
// both build every child.
void registerRaceChoices();

}  // namespace content
