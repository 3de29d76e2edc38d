#pragma once
// The victory panel's reward: shows the place and the stage number, then computes the race's
// cash from the level (and in level 1 the place), shows it and adds it to "PlayerCash". Paid
// each time the panel is shown; the race shows it once per victory.

#include <vector>

#include "platform/core/component.h"

namespace platform {
class Text;
}

class PositiondisplayLC : public platform::Component {
  KESTROVA_COMPONENT(PositiondisplayLC)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<PositiondisplayLC>& t);

  static platform::Handle<PositiondisplayLC> instance;
  // The last reward; kept from race to race.
  static int lvlcash;

  std::vector<ObjectRef> positionimagearray;
  // One child per finishing place: child p - 1 pictures place p.
  ObjectRef Yourpositonobj;
  platform::Handle<platform::Text> Stageno;
  platform::Handle<platform::Text> rewardtext;

  // The reward of level L won in place p with `extracash` collected; `previous` where the table
  // leaves the reward unchanged.
  static int reward(int L, int p, int extracash, int previous);

  void onCreated() override;
  void onShown() override;
  void GivePosition();
  void Assignlevelcash();
  void activatedisplayimage() {}
};
