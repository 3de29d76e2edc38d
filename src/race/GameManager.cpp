#include "race/GameManager.h"

#include "bike/BikeControl.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/services/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "shared/LevelGroups.h"
#include "shared/SceneNames.h"
#include "shared/SettingsKeys.h"
#include "standings/BikeAIController.h"
#include "standings/PositionManager.h"
#include "standings/SpeedAjustment.h"

platform::Handle<GameManager> GameManager::instance;
int GameManager::lvlnumber = 0;
int GameManager::TotalLaps = 0;
bool GameManager::lvlcomplete = false;
bool GameManager::istilt = false;
bool GameManager::Issound = false;
int GameManager::Extracash = 0;

namespace {
void show(const GameManager::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.get()) g->setActive(on);
}
void setText(const GameManager::TextRef& t, std::string value) {
  if (platform::Text* x = t.get()) x->text = std::move(value);
}
void copyPose(platform::GameObject& to, const platform::GameObject& from) {
  to.transform().setPositionAndRotation(from.transform().position(), from.transform().rotation());
}
}  // namespace

void GameManager::reflect(platform::TypeBuilder<GameManager>& t) {
  using G = GameManager;
  t.staticField("lvlnumber", &G::lvlnumber)
      .staticField("TotalLaps", &G::TotalLaps)
      .staticField("lvlcomplete", &G::lvlcomplete)
      .staticField("istilt", &G::istilt)
      .staticField("Issound", &G::Issound)
      .staticField("Extracash", &G::Extracash);
  t.field("Coinspicksound", &G::Coinspicksound)
      .field("CashPickSound", &G::CashPickSound)
      .field("Boostpicksound", &G::Boostpicksound)
      .field("Checkpointpicksound", &G::Checkpointpicksound)
      .field("Eliminationsound", &G::Eliminationsound)
      .field("fuelpicksound", &G::fuelpicksound)
      .field("Bikes", &G::Bikes)
      .field("levelcomplete_panel", &G::levelcomplete_panel)
      .field("levelfailed_panel", &G::levelfailed_panel)
      .field("pasue_panel", &G::pasue_panel)
      .field("gameplay_panel", &G::gameplay_panel)
      .field("Refuelpanel", &G::Refuelpanel)
      .field("Filledpanel", &G::Filledpanel)
      .field("Tiltobjects", &G::Tiltobjects)
      .field("Arrowsobjects", &G::Arrowsobjects)
      .field("PlayerBike", &G::PlayerBike)
      .field("playerbikepositions", &G::playerbikepositions)
      .field("environment1", &G::environment1)
      .field("environment2", &G::environment2)
      .field("environment4", &G::environment4)
      .field("environment6", &G::environment6)
      .field("environment8", &G::environment8)
      .field("Aibikes", &G::Aibikes)
      .field("Aibikepositions", &G::Aibikepositions)
      .field("AibikeFinishposs", &G::AibikeFinishposs)
      .field("levelsobj", &G::levelsobj)
      .field("wrongway", &G::wrongway)
      .field("totallapstext", &G::totallapstext)
      .field("currentlaptext", &G::currentlaptext)
      .field("checkpointspicked_int", &G::checkpointspicked_int)
      .field("Totalcheckpoint_text", &G::Totalcheckpoint_text)
      .field("checkpointspicked_text", &G::checkpointspicked_text)
      .field("checkpointsui", &G::checkpointsui)
      .field("L2L2Checkpoints", &G::L2L2Checkpoints)
      .field("Eliminationobject", &G::Eliminationobject)
      .field("Eliminationalerttext", &G::Eliminationalerttext)
      .field("Eliminationtimetext", &G::Eliminationtimetext)
      .field("Extracashtext", &G::Extracashtext)
      .field("Extracashobj", &G::Extracashobj)
      .field("Maps", &G::Maps)
      .field("L5Cash", &G::L5Cash)
      .field("BoostL7L2", &G::BoostL7L2)
      .field("BoostL7L1", &G::BoostL7L1)
      .field("BoostL10L2", &G::BoostL10L2)
      .field("BoostL10L1", &G::BoostL10L1)
      .field("CoinsL10L2", &G::CoinsL10L2)
      .field("CoinsL10L1", &G::CoinsL10L1)
      .field("Boostobj", &G::Boostobj)
      .field("BoostL8L1", &G::BoostL8L1)
      .field("BoostL8L2", &G::BoostL8L2)
      .field("CheckpointL8L1", &G::CheckpointL8L1)
      .field("CheckpointL8L2", &G::CheckpointL8L2)
      .field("BikesunlockAlert", &G::BikesunlockAlert)
      .field("FuelSlider", &G::FuelSlider)
      .field("lowfuelalert", &G::lowfuelalert)
      .field("FuelL9L1", &G::FuelL9L1)
      .field("FuelL9L2", &G::FuelL9L2)
      .field("BoostL9L1", &G::BoostL9L1)
      .field("BoostL9L2", &G::BoostL9L2)
      .field("controltext", &G::controltext)
      .field("skybox", &G::skybox)
      .field("Sounds", &G::Sounds)
      .field("uiboosteffect", &G::uiboosteffect)
      .field("uiboosteffect2", &G::uiboosteffect2)
      .field("videonotfoundlvlskip", &G::videonotfoundlvlskip)
      .field("videonotfoundrefuel", &G::videonotfoundrefuel)
      .field("Chancemissiedalert", &G::Chancemissiedalert)
      .field("Respawneffect", &G::Respawneffect)
      .field("isskip", &G::isskip)
      .field("tutorialobject", &G::tutorialobject)
      .field("flareobj", &G::flareobj)
      .field("isfuel", &G::isfuel)
      .field("lap2text", &G::lap2text)
      .field("lastlaptext", &G::lastlaptext)
      .field("finishboard", &G::finishboard)
      .field("positiondisplayobj", &G::positiondisplayobj)
      .field("positiondisplayobj2", &G::positiondisplayobj2)
      .field("animationcamera", &G::animationcamera)
      .field("camobject", &G::camobject)
      .field("RespawnPoint", &G::RespawnPoint)
      .field("Maincanvas", &G::Maincanvas)
      .field("CameraParticles", &G::CameraParticles)
      .field("Boostslider", &G::Boostslider)
      .field("mainCamera", &G::mainCamera)
      .field("checkPointEFX", &G::checkPointEFX)
      .field("boosterEFX", &G::boosterEFX)
      .op("StartGameFunction", &G::StartGameFunction)
      .op("UishowhideHandling", &G::UishowhideHandling)
      .op("ActivateEnvironment", &G::ActivateEnvironment)
      .op("ChangeSkybox", &G::ChangeSkybox)
      .op("TotalLapInitilizar", &G::TotalLapInitilizar)
      .op("Activatetuturial", &G::Activatetuturial)
      .op("DeactivateTutorial", &G::DeactivateTutorial)
      .op("Lvlonefboard", &G::Lvlonefboard)
      .op("activatemap", &G::activatemap)
      .op("assignpostocamanim", &G::assignpostocamanim)
      .op("TiltControl", &G::TiltControl)
      .op("ButtonsControl", &G::ButtonsControl)
      .op("ControlChange", &G::ControlChange)
      .op("ChangeSound", &G::ChangeSound)
      .op("ActivateWrongway", &G::ActivateWrongway)
      .op("ActivateBikeSounds", &G::ActivateBikeSounds)
      .op("DeactivateBikeSounds", &G::DeactivateBikeSounds)
      .op("AssignAIbikeSpeedRange", &G::AssignAIbikeSpeedRange)
      .op("BikeAitype", &G::BikeAitype)
      .op("AssignAipositions", &G::AssignAipositions)
      .op("EnableAicontrol", &G::EnableAicontrol)
      .op("Gameover_fn", &G::Gameover_fn)
      .op("LapsbasedpropsActivation", &G::LapsbasedpropsActivation);
}

platform::GameObject* GameManager::levelChild(const ObjectRef& group) const {
  return ::levelChild(group, lvlnumber);
}

BikeControl* GameManager::playerBikeControl() const {
  platform::GameObject* bike = PlayerBike.get();
  return bike ? bike->getComponent<BikeControl>() : nullptr;
}

void GameManager::onCreated() {
  auto& store = platform::settings();
  if (platform::GameObject* cam = mainCamera.get())
    if (auto* c = cam->getComponent<platform::Camera>())
      c->farClipPlane =
          platform::Device::of(platform::engine()).systemMemorySize() <= 1024 ? 250.0f : 500.0f;
  isskip = false;
  instance = this;

  // The garage only stores indices of existing bikes; an index out of range (a damaged or
  // hand-edited store) falls back to the starter bike instead of leaving the race bikeless.
  int bike = store.getInt(keys::LastSelectedObject);
  if (bike < 0 || static_cast<size_t>(bike) >= Bikes.size()) {
    if (!Bikes.empty())
      platform::log::warn("stored bike index {} is out of range; racing bike 0", bike);
    bike = 0;
  }
  PlayerBike = Bikes.empty() ? ObjectRef() : Bikes[static_cast<size_t>(bike)];
  lvlnumber = UIHandlerV2::lvlnumber;

  StartGameFunction();
  lvlcomplete = false;
  const int L = lvlnumber;
  bool second = L == 3 || L == 8 || L == 9 || L == 10;
  show(second ? positiondisplayobj2 : positiondisplayobj, true);

  if (store.getInt(keys::Sound) > 1) {
    platform::AudioListener::setPaused(true);
    Issound = true;
  }
  if (store.getInt(keys::Sound) > 2) {
    platform::AudioListener::setPaused(false);
    Issound = false;
  }
  Extracash = 0;

  int control = store.getInt(keys::control);
  if (control == 1 || control == 0) {
    bool tilt = control == 1;
    showControls(tilt);
    if (BikeControl* b = playerBikeControl()) b->bikeSetting.maxTurn = tilt ? 1.9f : 1.5f;
    setText(controltext, tilt ? "TILT" : "BUTTONS");
    istilt = tilt;
  }
  if (store.getInt(keys::tutorial) == 0) Activatetuturial();
  invoke("Lvlonefboard", 45.0f);
  checkpointspicked_int = 0;
}

void GameManager::showControls(bool tilt) {
  show(Arrowsobjects, !tilt);
  show(Tiltobjects, tilt);
}

void GameManager::StartGameFunction() {
  UishowhideHandling();
  AssignAIbikeSpeedRange();
  ActivateEnvironment();
  ChangeSkybox();
  if (platform::GameObject* level = levelChild(levelsobj)) level->setActive(true);
  platform::GameObject* start = levelChild(playerbikepositions);
  if (platform::GameObject* bike = PlayerBike.get()) {
    bike->setActive(true);
    if (start) copyPose(*bike, *start);
  }
  platform::GameObject* cam = gameObject().world().findWithTag(tags::camobject);
  camobject = cam ? cam->handle() : ObjectRef();
  RespawnPoint = start ? start->handle() : ObjectRef();
  invoke("assignpostocamanim", 1.0f);
  AssignAipositions();
  TotalLapInitilizar();
}

void GameManager::UishowhideHandling() {
  switch (lvlnumber) {
    case 2:
    case 8:
      show(checkpointsui, true);
      setText(checkpointspicked_text, "0");
      setText(Totalcheckpoint_text, "/ 5");
      break;
    case 4:
      show(Eliminationobject, true);
      break;
    case 5:
    case 10:
      show(Extracashobj, true);
      break;
    case 9:
      show(FuelSlider, true);
      break;
    default:
      break;
  }
}

void GameManager::ActivateEnvironment() {
  const int L = lvlnumber;
  if (L == 1 || L == 2 || L == 6 || L == 7 || L == 8) {
    show(environment2, true);
    show(environment1, false);
  } else if (L == 3 || L == 4 || L == 5 || L == 9 || L == 10) {
    show(environment1, true);
    show(environment2, false);
  } else {
    return;
  }
  const ObjectRef* pose = L == 4   ? &environment4
                          : L == 6 ? &environment6
                          : L == 8 ? &environment8
                                   : nullptr;
  if (pose)
    if (platform::GameObject* env = environment2.get(), *to = pose->get(); env && to)
      copyPose(*env, *to);
}

void GameManager::ChangeSkybox() {
  int index;
  switch (lvlnumber) {
    case 1:
    case 5:
    case 9:
      index = 0;
      break;
    case 3:
    case 10:
      index = 1;
      break;
    case 2:
    case 6:
      index = 2;
      break;
    case 4:
    case 7:
    case 8:
      index = 3;
      break;
    default:
      return;
  }
  if (static_cast<size_t>(index) < skybox.size())
    platform::RenderSettings::of(platform::engine()).setSkybox(skybox[static_cast<size_t>(index)]);
}

void GameManager::TotalLapInitilizar() {
  if (lvlnumber >= 1 && lvlnumber <= 10) TotalLaps = 1;
  setText(totallapstext, "/ " + std::to_string(TotalLaps));
}

void GameManager::Activatetuturial() {
  for (auto& o : tutorialobject) show(o, true);
  show(flareobj, false);
}

void GameManager::DeactivateTutorial() {
  for (auto& o : tutorialobject) show(o, false);
  show(flareobj, true);
}

void GameManager::Lvlonefboard() {
  int i = lvlnumber - 1;
  if (i >= 0 && static_cast<size_t>(i) < finishboard.size())
    show(finishboard[static_cast<size_t>(i)], true);
}

void GameManager::activatemap() {
  if (platform::GameObject* map = levelChild(Maps)) map->setActive(true);
}

void GameManager::assignpostocamanim() {
  platform::GameObject *from = camobject.get(), *to = animationcamera.get();
  if (from && to) copyPose(*to, *from);
}

void GameManager::TiltControl() {
  istilt = true;
  platform::settings().setInt(keys::control, 1);
  showControls(true);
  if (BikeControl* b = playerBikeControl()) b->bikeSetting.maxTurn = 1.9f;
  setText(controltext, "TILT");
}

void GameManager::ButtonsControl() {
  istilt = false;
  platform::settings().setInt(keys::control, 0);
  showControls(false);
  if (BikeControl* b = playerBikeControl()) b->bikeSetting.maxTurn = 1.5f;
  setText(controltext, "BUTTONS");
}

void GameManager::ControlChange() {
  istilt = !istilt;
  platform::settings().setInt(keys::control, istilt ? 1 : 0);
  showControls(istilt);
  if (BikeControl* b = playerBikeControl()) {
    b->bikeSetting.maxTurn = istilt ? 1.9f : 1.5f;
    b->steer = 0;
    b->steerAmount = 0;
    b->steer2 = 0;
  }
}

void GameManager::ChangeSound() {
  platform::GameObject* o = gameObject().world().find(names::Sound);
  auto* toggle = o ? o->getComponent<platform::Toggle>() : nullptr;
  if (!toggle) return;
  if (!toggle->isOn) {
    platform::settings().setInt(keys::Sound, 2);
    platform::AudioListener::setPaused(true);
  } else {
    platform::settings().setInt(keys::Sound, 3);
    platform::AudioListener::setPaused(false);
  }
}

void GameManager::ActivateWrongway() {
  if (platform::GameObject* sign = wrongway.get())
    if (auto* image = sign->getComponent<platform::Image>()) image->setEnabled(true);
}

void GameManager::ActivateBikeSounds() {
  for (auto& o : Sounds) show(o, true);
}

void GameManager::DeactivateBikeSounds() {
  for (auto& o : Sounds) show(o, false);
}

// ---- computer riders ------------------------------------------------------------------------

int GameManager::aiCount() const {
  platform::GameObject* grid = levelChild(Aibikepositions);
  return grid ? static_cast<int>(grid->transform().childCount()) : 0;
}

void GameManager::AssignAipositions() {
  platform::GameObject* grid = levelChild(Aibikepositions);
  if (!grid) return;
  for (int i = 0; i < aiCount() && static_cast<size_t>(i) < Aibikes.size(); ++i) {
    platform::GameObject* bike = Aibikes[static_cast<size_t>(i)].get();
    if (!bike) continue;
    bike->setActive(true);
    copyPose(*bike, grid->transform().child(static_cast<size_t>(i)).gameObject());
  }
}

void GameManager::EnableAicontrol() {
  if (platform::GameObject* bike = PlayerBike.get())
    if (auto* pm = bike->getComponent<PositionManager>()) pm->setEnabled(true);
  for (int i = 0; i < aiCount() && static_cast<size_t>(i) < Aibikes.size(); ++i) {
    platform::GameObject* bike = Aibikes[static_cast<size_t>(i)].get();
    if (!bike) continue;
    if (auto* driver = bike->getComponent<BikeAIController>()) driver->setEnabled(true);
    if (auto* pm = bike->getComponent<PositionManager>()) pm->setEnabled(true);
  }
}

void GameManager::AssignAIbikeSpeedRange() {
  if (lvlnumber >= 1 && lvlnumber <= 10)
    for (const ObjectRef& bike : Aibikes)
      if (auto* pace = bike ? bike->getComponent<SpeedAjustment>() : nullptr) {
        pace->minimumspeed = 90;
        pace->maxspeed = 100;
      }
  BikeAitype();
}

void GameManager::BikeAitype() {
  const bool fromSecond =
      lvlnumber == 1 || lvlnumber == 3 || lvlnumber == 7 || lvlnumber == 9 || lvlnumber == 10;
  const size_t first = fromSecond ? 1 : 0, last = fromSecond ? 6 : 4;
  // A scene with fewer riders than that only marks the riders it has.
  for (size_t i = first; i <= last && i < Aibikes.size(); ++i)
    if (auto* pace = Aibikes[i] ? Aibikes[i]->getComponent<SpeedAjustment>() : nullptr)
      pace->isaveragetoplayer = true;
}

// Race end and lap props arrive with the race rules. Until then these are deliberately empty so
// the standings can call them.
void GameManager::Gameover_fn() {}
void GameManager::LapsbasedpropsActivation() {}
