#pragma once
// The level-instruction panel that opens a race: shows the chosen level's instruction and, on
// OK, starts the intro camera and shows the race's heads-up panel.

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace platform {
class Text;
}  // namespace platform

class Instruction : public platform::Component {
  KESTROVA_COMPONENT(Instruction)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<Instruction>& t);

  // Entry L - 1 is the text for level L.
  std::vector<std::string> instruction;
  platform::Handle<platform::Text> instructiontext;
  // The intro camera object; showing it starts the intro.
  ObjectRef CamanimObject;

  // Bound to the panel's OK button.
  void Ok();

  void onShown() override;
  void onStarted() override;
};
