#pragma once
// The player-name prompt of the main menu: asked once; the name goes on the standings board.

#include "platform/core/component.h"

namespace platform {
class InputField;
}

class Playername : public platform::Component {
  KESTROVA_COMPONENT(Playername)
 public:
  static constexpr const char* kDefaultName = "Player01";

  static void reflect(platform::TypeBuilder<Playername>& t);

  platform::Handle<platform::InputField> PlayerNameinput;
  platform::Handle<platform::GameObject> playernamepanel;

  void onStarted() override;
  void savePlayerName();
  void ClosePlayerName();

 private:
  void answered(const std::string& name);
};
