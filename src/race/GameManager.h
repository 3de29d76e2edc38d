#pragma once
// The race controller of the gameplay scene: sets one race up from the chosen level and bike,
// owns the race's panels and per-level groups, and the in-race control and sound switches.

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace platform {
class AudioSource;
class Text;
class Slider;
}  // namespace platform

class BikeControl;

class GameManager : public platform::Component {
  KESTROVA_COMPONENT(GameManager)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;
  using Sound = platform::Handle<platform::AudioSource>;
  using TextRef = platform::Handle<platform::Text>;

  static void reflect(platform::TypeBuilder<GameManager>& t);

  // Race state that outlives a reload of the scene.
  static platform::Handle<GameManager> instance;
  static int lvlnumber;
  static int TotalLaps;
  static bool lvlcomplete;
  static bool istilt;
  static bool Issound;
  static int Extracash;

  Sound Coinspicksound, CashPickSound, Boostpicksound, Checkpointpicksound, Eliminationsound,
      fuelpicksound;
  std::vector<ObjectRef> Bikes;
  ObjectRef levelcomplete_panel, levelfailed_panel, pasue_panel, gameplay_panel, Refuelpanel,
      Filledpanel, Tiltobjects, Arrowsobjects;
  ObjectRef PlayerBike;
  ObjectRef playerbikepositions;
  ObjectRef environment1, environment2;
  ObjectRef environment4, environment6, environment8;
  std::vector<ObjectRef> Aibikes;
  ObjectRef Aibikepositions, AibikeFinishposs, levelsobj, wrongway;
  TextRef totallapstext, currentlaptext;
  int checkpointspicked_int = 0;
  TextRef Totalcheckpoint_text, checkpointspicked_text;
  ObjectRef checkpointsui, L2L2Checkpoints, Eliminationobject;
  TextRef Eliminationalerttext, Eliminationtimetext, Extracashtext;
  ObjectRef Extracashobj, Maps;
  std::vector<ObjectRef> L5Cash;
  ObjectRef BoostL7L2, BoostL7L1, BoostL10L2, BoostL10L1, CoinsL10L2, CoinsL10L1, Boostobj,
      BoostL8L1, BoostL8L2, CheckpointL8L1, CheckpointL8L2, BikesunlockAlert, FuelSlider,
      lowfuelalert, FuelL9L1, FuelL9L2, BoostL9L1, BoostL9L2;
  TextRef controltext;
  // Names of the four sky materials.
  std::vector<std::string> skybox;
  std::vector<ObjectRef> Sounds;
  ObjectRef uiboosteffect, uiboosteffect2, videonotfoundlvlskip, videonotfoundrefuel,
      Chancemissiedalert, Respawneffect;
  bool isskip = false;
  std::vector<ObjectRef> tutorialobject;
  ObjectRef flareobj;
  bool isfuel = false;
  ObjectRef lap2text, lastlaptext;
  std::vector<ObjectRef> finishboard;
  ObjectRef positiondisplayobj, positiondisplayobj2, animationcamera;
  ObjectRef camobject;
  ObjectRef RespawnPoint;
  ObjectRef Maincanvas, CameraParticles;
  platform::Handle<platform::Slider> Boostslider;
  ObjectRef mainCamera;
  ObjectRef checkPointEFX, boosterEFX;
  // The promoted game's store page, opened by the rate-us button.
  std::string rateusLink;

  void onCreated() override;

  void StartGameFunction();
  void UishowhideHandling();
  void ActivateEnvironment();
  void ChangeSkybox();
  void TotalLapInitilizar();
  void Activatetuturial();
  void DeactivateTutorial();
  void Lvlonefboard();
  void activatemap();
  void assignpostocamanim();
  void TiltControl();
  void ButtonsControl();
  void ControlChange();
  void ChangeSound();
  void ActivateWrongway();
  void ActivateBikeSounds();
  void DeactivateBikeSounds();

  // The computer riders' set-up: speed ranges and types, grid places, and the start switch.
  void AssignAIbikeSpeedRange();
  void BikeAitype();
  void AssignAipositions();
  void EnableAicontrol();

  // Along the track: checkpoints, lap-dependent props, respawn.
  void updateCurrentCheckpoints();
  void LapsbasedpropsActivation();
  void RespawnbikeOncenter();

  // Race end, the end-of-race interstitials and the in-race menu.
  void Gameover_fn();
  void levelcomplete_fn();
  void levelfail_fn();
  void levelcomp_ads();
  void levelfail_ads();
  void inlevelscenebtn(std::string btn);
  void SkipLevelButton();
  void SkipcurrentLevel();
  void Showvnflvlskip();

  // Fuel: the refuel panel's flow.
  void watchvideotorefuel();
  void GiveFuel();
  void closefuelpanel();
  void playafterrefuel();
  void Showvnfrefuel();

  // Boosts: the effect on the player's bike.
  void BoosterPicked();

 private:
  // Child L-1 of a level-indexed group, or null.
  platform::GameObject* levelChild(const ObjectRef& group) const;
  int aiCount() const;
  BikeControl* playerBikeControl() const;
  void showControls(bool tilt);
};
