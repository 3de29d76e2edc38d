#pragma once
// The failure panel's display: the place and the stage number. A lost race pays nothing; the
// panel's own reward table (Assignlevelcash) runs only if a control of the panel is bound to it.

#include "platform/core/component.h"

namespace platform {
class Text;
}

class PositiondisplayLf : public platform::Component {
  KESTROVA_COMPONENT(PositiondisplayLf)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<PositiondisplayLf>& t);

  static platform::Handle<PositiondisplayLf> instance;
  static int lvlcash;

  ObjectRef Yourpositonobj;
  platform::Handle<platform::Text> Stageno;
  platform::Handle<platform::Text> rewardtext;

  // The victory table but level 3 pays 5000 and level 7 4000.
  static int reward(int L, int p, int extracash, int previous);

  void onCreated() override;
  void onShown() override;
  void GivePosition();
  void Assignlevelcash();
  void activatedisplayimage() {}
};
