/*
 * Runs one race from scene setup to result. onCreated picks the player's bike and the level,
 * StartGameFunction builds the scene from them, and later calls from triggers, buttons and timers
 * change counters, panels and sound. Gameover_fn weighs the player's place and checkpoints against
 * the level's goal and goes to levelcomplete_fn or levelfail_fn, which show a panel and stop time
 * after a delay. Statics outlive a scene reload, so onCreated resets those a new race must not
 * inherit; choices and progress pass between races through the settings store.
 */
#include "race/GameManager.h"

#include "ads/AdsManagerNew.h"
#include "bike/BikeControl.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/services/links.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "race/FuelManager.h"
#include "shared/BikeChoice.h"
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
// True means the sound is paused, as the "sound" button and onCreated use it.
bool GameManager::Issound = false;
int GameManager::Extracash = 0;

namespace {
// An empty handle is skipped, so callers can pass objects that a scene leaves unset.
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

// The method names passed to invoke in this class are registered here as operations, so a rename
// has to change both places.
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
      .field("rateusLink", &G::rateusLink)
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
      .op("LapsbasedpropsActivation", &G::LapsbasedpropsActivation)
      .op("updateCurrentCheckpoints", &G::updateCurrentCheckpoints)
      .op("RespawnbikeOncenter", &G::RespawnbikeOncenter)
      .op("levelcomplete_fn", &G::levelcomplete_fn)
      .op("levelfail_fn", &G::levelfail_fn)
      .op("levelcomp_ads", &G::levelcomp_ads)
      .op("levelfail_ads", &G::levelfail_ads)
      .op("inlevelscenebtn", &G::inlevelscenebtn)
      .op("SkipLevelButton", &G::SkipLevelButton)
      .op("SkipcurrentLevel", &G::SkipcurrentLevel)
      .op("Showvnflvlskip", &G::Showvnflvlskip)
      .op("watchvideotorefuel", &G::watchvideotorefuel)
      .op("GiveFuel", &G::GiveFuel)
      .op("closefuelpanel", &G::closefuelpanel)
      .op("playafterrefuel", &G::playafterrefuel)
      .op("Showvnfrefuel", &G::Showvnfrefuel)
      .op("BoosterPicked", &G::BoosterPicked);
}

platform::GameObject* GameManager::levelChild(const ObjectRef& group) const {
  // The leading colons select the free function; without them the name would resolve to this
  // member.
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
  const int stored = store.getInt(keys::LastSelectedObject);
  const size_t bike = chosenBikeIndex(stored, Bikes.size());
  if (!Bikes.empty() && static_cast<int>(bike) != stored)
    platform::log::warn("stored bike index {} is out of range; racing bike 0", stored);
  // With no bikes the handle stays empty, and playerBikeControl then returns null, which its
  // callers test.
  PlayerBike = Bikes.empty() ? ObjectRef() : Bikes[bike];
  lvlnumber = UIHandlerV2::lvlnumber;

  // The bike and the level number must be set by now, since this call chooses the start pose,
  // environment, skybox and props from them.
  StartGameFunction();
  // Static, so a restart after a win would otherwise inherit true, and the pause button would be
  // ignored.
  lvlcomplete = false;
  const int L = lvlnumber;
  // These four levels use the second position display; the others use the first.
  bool second = L == 3 || L == 8 || L == 9 || L == 10;
  show(second ? positiondisplayobj2 : positiondisplayobj, true);

  // The two tests work as a pair: a stored 2 passes just the first and leaves the sound paused,
  // while 3 passes both and ends unpaused. A value of 1 or less changes nothing here.
  if (store.getInt(keys::Sound) > 1) {
    platform::AudioListener::setPaused(true);
    Issound = true;
  }
  if (store.getInt(keys::Sound) > 2) {
    platform::AudioListener::setPaused(false);
    Issound = false;
  }
  // Also static: without this reset, cash from the last race would carry over into this one.
  Extracash = 0;

  int control = store.getInt(keys::control);
  // 1 is tilt and 0 is buttons. Another stored value leaves the controls, the turn limit and
  // istilt as they are.
  if (control == 1 || control == 0) {
    bool tilt = control == 1;
    showControls(tilt);
    if (BikeControl* b = playerBikeControl()) b->bikeSetting.maxTurn = tilt ? 1.9f : 1.5f;
    setText(controltext, tilt ? "TILT" : "BUTTONS");
    istilt = tilt;
  }
  if (store.getInt(keys::tutorial) == 0) Activatetuturial();
  // The board for this level appears after 45 s of game time, unless LapsbasedpropsActivation has
  // shown it sooner.
  invoke("Lvlonefboard", 45.0f);
  checkpointspicked_int = 0;
}

void GameManager::showControls(bool tilt) {
  show(Arrowsobjects, !tilt);
  show(Tiltobjects, tilt);
}

// Prepares the scene for lvlnumber. The bike is activated and moved to its start pose, and that
// same start object becomes the first respawn point, so a fall early in the race returns the bike
// there.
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
  // Looked up after the level and bike are activated, so a tagged object that becomes active with
  // them can be found.
  platform::GameObject* cam = gameObject().world().findWithTag(tags::camobject);
  camobject = cam ? cam->handle() : ObjectRef();
  RespawnPoint = start ? start->handle() : ObjectRef();
  // The copy waits 1 s and reads the camera object's pose at that moment, not the one it has now.
  invoke("assignpostocamanim", 1.0f);
  AssignAipositions();
  TotalLapInitilizar();
}

// Shows the extra display a level needs: checkpoints on 2 and 8, elimination on 4, cash on 5 and
// 10, fuel on 9. The other levels leave these displays untouched.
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

// Shows one of the two environments and hides the other. A number outside 1 to 10 returns early
// and leaves both as they stand.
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

// Maps the level to one of four skyboxes; level 6, for example, uses index 2. An unknown level, or
// a list too short for the index, keeps the current sky.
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
  // Outside levels 1 to 10 the static keeps its earlier value, and the text below shows that
  // value.
  if (lvlnumber >= 1 && lvlnumber <= 10) TotalLaps = 1;
  setText(totallapstext, "/ " + std::to_string(TotalLaps));
}

// The flare object is the inverse of the tutorial: hidden while the tutorial shows, and brought
// back by DeactivateTutorial.
void GameManager::Activatetuturial() {
  for (auto& o : tutorialobject) show(o, true);
  show(flareobj, false);
}

void GameManager::DeactivateTutorial() {
  for (auto& o : tutorialobject) show(o, false);
  show(flareobj, true);
}

void GameManager::Lvlonefboard() {
  // Levels count from 1 and boards from 0, so level 3 uses index 2. Level 0 gives -1, which the
  // check rejects before the cast.
  int i = lvlnumber - 1;
  if (i >= 0 && static_cast<size_t>(i) < finishboard.size())
    show(finishboard[static_cast<size_t>(i)], true);
}

// GOAnimation calls this when the start sequence hands over to the race, so the map appears
// together with the race canvas.
void GameManager::activatemap() {
  if (platform::GameObject* map = levelChild(Maps)) map->setActive(true);
}

void GameManager::assignpostocamanim() {
  // Both handles are resolved when the timer fires; if either object has gone by then, nothing is
  // copied.
  platform::GameObject *from = camobject.get(), *to = animationcamera.get();
  if (from && to) copyPose(*to, *from);
}

// Switches to tilt and stores the choice as 1, the value onCreated reads for the next race. The
// turn limit of 1.9 must match the one used there and in ControlChange.
void GameManager::TiltControl() {
  istilt = true;
  platform::settings().setInt(keys::control, 1);
  showControls(true);
  if (BikeControl* b = playerBikeControl()) b->bikeSetting.maxTurn = 1.9f;
  setText(controltext, "TILT");
}

// The button counterpart of TiltControl: it stores 0 and uses the lower turn limit of 1.5.
void GameManager::ButtonsControl() {
  istilt = false;
  platform::settings().setInt(keys::control, 0);
  showControls(false);
  if (BikeControl* b = playerBikeControl()) b->bikeSetting.maxTurn = 1.5f;
  setText(controltext, "BUTTONS");
}

// Flips the scheme, whichever is active, and stores the new one. It does the work of TiltControl
// or ButtonsControl and also clears the steering.
void GameManager::ControlChange() {
  istilt = !istilt;
  platform::settings().setInt(keys::control, istilt ? 1 : 0);
  showControls(istilt);
  if (BikeControl* b = playerBikeControl()) {
    b->bikeSetting.maxTurn = istilt ? 1.9f : 1.5f;
    // Steering left from the old scheme would otherwise carry over after the switch.
    b->steer = 0;
    b->steerAmount = 0;
    b->steer2 = 0;
  }
}

// Takes the new state from the toggle found by name. Off stores 2 and pauses; on stores 3 and
// resumes, the same codes that onCreated reads. Without the toggle nothing is stored.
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
  // Enables just the image, undoing DisableEffect::onShown; a sign whose object is inactive stays
  // inactive.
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
  // The number of riders comes from the children of this level's grid object, so adding a start
  // slot in the scene adds a rider, as long as Aibikes has one for it.
  platform::GameObject* grid = levelChild(Aibikepositions);
  return grid ? static_cast<int>(grid->transform().childCount()) : 0;
}

void GameManager::AssignAipositions() {
  platform::GameObject* grid = levelChild(Aibikepositions);
  if (!grid) return;
  // Stops at the shorter of the two lists: six slots and four bikes place four riders. An empty
  // entry is skipped along with its slot, so the later bikes keep their own places.
  for (int i = 0; i < aiCount() && static_cast<size_t>(i) < Aibikes.size(); ++i) {
    platform::GameObject* bike = Aibikes[static_cast<size_t>(i)].get();
    if (!bike) continue;
    bike->setActive(true);
    copyPose(*bike, grid->transform().child(static_cast<size_t>(i)).gameObject());
  }
}

// Called from GOAnimation::depthSettings once the start light has run. It enables the standings
// for the player and for the riders on the grid, and the riders' driving component, using the same
// bounds as AssignAipositions.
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

// Gives the same 90 to 100 range to the listed riders, including those without a slot on this
// level's grid, then lets BikeAitype choose which of them follow the player.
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
  // Both ends are included: levels 1, 3, 7, 9 and 10 mark the six riders at 1 to 6, and other
  // levels the five at 0 to 4.
  const size_t first = fromSecond ? 1 : 0, last = fromSecond ? 6 : 4;
  // A scene with fewer riders than that only marks the riders it has.
  for (size_t i = first; i <= last && i < Aibikes.size(); ++i)
    if (auto* pace = Aibikes[i] ? Aibikes[i]->getComponent<SpeedAjustment>() : nullptr)
      pace->isaveragetoplayer = true;
}

// ---- along the track -------------------------------------------------------------------------

namespace {
// A copy of an effect template, riding on the player's bike just above the tank.
void spawnOnBike(const GameManager::ObjectRef& effect, const GameManager::ObjectRef& bike) {
  platform::GameObject *e = effect.get(), *b = bike.get();
  if (!e || !b) return;
  // The bike is passed as the parent, so the copy moves with it, and the position and rotation set
  // below are relative to the bike.
  platform::GameObject& copy = e->world().instantiate(*e, b);
  // The copy is switched on explicitly, so the template itself can stay hidden in the scene.
  copy.setActive(true);
  copy.transform().setLocalPosition({0, 1.106f, 1.522f});
  copy.transform().setLocalRotation(platform::Quat::euler(0, 0, 0));
}
}  // namespace

// Called by CheckpointPicked, which guards against counting one checkpoint twice; this method
// counts on each call. Gameover_fn later compares the counter with the goals of levels 2 and 8.
void GameManager::updateCurrentCheckpoints() {
  spawnOnBike(checkPointEFX, PlayerBike);
  ++checkpointspicked_int;
  setText(checkpointspicked_text, std::to_string(checkpointspicked_int));
}

// Swaps the track props when the player starts a new lap, using the lap number from the player's
// standings. Without standings nothing changes. The new set is shown and the old one hidden, so
// the pickups of two laps do not stand together.
void GameManager::LapsbasedpropsActivation() {
  platform::GameObject* bike = PlayerBike.get();
  auto* standings = bike ? bike->getComponent<PositionManager>() : nullptr;
  if (!standings) return;
  const int lap = standings->lap_No, L = lvlnumber;
  auto board = [&] {
    // For level 0 the cast wraps to a huge index, but the test on L comes first and rejects it.
    const size_t i = static_cast<size_t>(L - 1);
    if (L >= 1 && i < finishboard.size()) show(finishboard[i], true);
  };
  auto lastLap = [&] {
    show(lastlaptext, true);
    board();
  };
  // A list that is too short yields an empty handle, which show skips.
  auto cash = [&](size_t i) { return i < L5Cash.size() ? L5Cash[i] : ObjectRef(); };
  // Level 5 has three cash sets. Lap 2 swaps the first for the second and returns before the
  // last-lap notice, which this level gives on lap 3.
  if (L == 5 && lap == 2) {
    show(cash(1), true);
    show(cash(0), false);
    show(lap2text, true);
    return;
  }
  if (L == 5 && lap == 3) {
    show(cash(2), true);
    show(cash(1), false);
    lastLap();
    return;
  }
  if (lap != 2) return;
  switch (L) {
    case 2:
      show(L2L2Checkpoints, true);
      break;
    case 3:
      show(BoostL7L2, true);
      show(BoostL7L1, false);
      break;
    // These levels have no props to swap but still reach the last-lap notice below the switch.
    case 4:
    case 6:
    case 7:
      break;
    case 8:
      show(BoostL8L2, true);
      show(BoostL8L1, false);
      show(CheckpointL8L2, true);
      show(CheckpointL8L1, false);
      break;
    case 9:
      show(FuelL9L2, true);
      show(FuelL9L1, false);
      show(BoostL9L2, true);
      show(BoostL9L1, false);
      break;
    case 10:
      show(BoostL10L2, true);
      show(BoostL10L1, false);
      show(CoinsL10L2, true);
      show(CoinsL10L1, false);
      break;
    default:
      return;  // level 1, or no level
  }
  lastLap();
}

// Called by DisableEffect 2.2 s after the overlay appears. It sets position and rotation and does
// nothing else to the bike.
void GameManager::RespawnbikeOncenter() {
  platform::GameObject *bike = PlayerBike.get(), *pose = RespawnPoint.get();
  if (bike && pose) copyPose(*bike, *pose);
}

// ---- race end ---------------------------------------------------------------------------------

namespace {
AdsManagerNew* ads() {
  // Can be null, so callers test it and carry on with the rest of their work without an ad.
  return AdsManagerNew::Instance.get();
}
void logEvent(const std::string& name, int level) {
  // The level is appended directly: "failed_level_" with 4 logs "failed_level_4".
  platform::Analytics::of(platform::engine()).logEvent(name + std::to_string(level));
}
void setTimeScale(float s) {
  platform::engine().time().setTimeScale(s);
}
void loadMainMenu() {
  auto& scenes = platform::engine().scenes();
  const int gameplay = scenes.indexOf(names::Gameplay);
  // The menu is taken to be the scene just before the gameplay scene, so the scene order matters.
  // An index below 1 has no scene before it, and nothing is loaded.
  if (gameplay >= 1) scenes.loadScene(gameplay - 1);
}
void reloadGameplay() {
  platform::engine().scenes().loadScene(names::Gameplay);
}
// Raises the highest completed level to L; the last level is never stored.
void storeLevelReached(int L) {
  if (L == 10) return;
  auto& store = platform::settings();
  // Replaying an early level does not lower the record: with 6 stored, finishing level 2 leaves 6.
  if (store.getInt(keys::levels) <= L) store.setInt(keys::levels, L);
}
}  // namespace

// Decides the race from the player's place. A podium place wins on most levels, level 7 demands
// first place, and levels 2 and 8 also demand checkpoints. Third place with four checkpoints
// therefore wins level 2 but loses level 8. An unknown level shows neither result.
void GameManager::Gameover_fn() {
  platform::GameObject* bike = PlayerBike.get();
  auto* standings = bike ? bike->getComponent<PositionManager>() : nullptr;
  const int p = standings ? standings->position : 0;
  bool victory;
  switch (lvlnumber) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
      victory = p <= 3;
      break;
    case 2:
      victory = p <= 3 && checkpointspicked_int >= 3;
      break;
    case 7:
      victory = p == 1;
      break;
    case 8:
      victory = p <= 3 && checkpointspicked_int >= 5;
      break;
    default:
      return;
  }
  if (victory)
    levelcomplete_fn();
  else
    levelfail_fn();
}

void GameManager::levelcomplete_fn() {
  const int L = lvlnumber;
  auto& store = platform::settings();
  // From here the "pause" button is ignored, so the pause panel cannot open over the result.
  lvlcomplete = true;
  storeLevelReached(L);
  show(gameplay_panel, false);
  show(levelcomplete_panel, true);
  show(Maincanvas, false);
  DeactivateBikeSounds();
  store.setInt(keys::levelcompleted, 1);
  // The panel stays live for 5 s of game time before the ad call and the freeze; stopping time
  // sooner would hold this timer back.
  invoke("levelcomp_ads", 5.0f);
  if (L == 9 || L == 3) store.setInt(keys::UnlockNextBike, 1);
  // Level 6 has two outcomes: the unlock flag is set unless the stored bikes value is already 1,
  // in which case lvlsixbikes is set instead.
  if (L == 6) {
    if (store.getInt(keys::Bikes) != 1)
      store.setInt(keys::UnlockNextBike, 1);
    else
      store.setInt(keys::lvlsixbikes, 1);
  }
  logEvent("completed_level_", L);
}

void GameManager::levelfail_fn() {
  // closefuelpanel arrives here with time stopped by the empty tank; without this the 4 s timer
  // below would not advance.
  setTimeScale(1);
  show(gameplay_panel, false);
  show(levelfailed_panel, true);
  DeactivateBikeSounds();
  invoke("levelfail_ads", 4.0f);
  auto& store = platform::settings();
  // A running count of failures, kept in the store across races.
  store.setInt(keys::failed, store.getInt(keys::failed) + 1);
  logEvent("failed_level_", lvlnumber);
}

void GameManager::levelcomp_ads() {
  if (AdsManagerNew* a = ads()) a->ShowNonVideo_Interstitial();
  // Runs even without an ad manager, so the race stops behind the panel either way.
  setTimeScale(0);
}

void GameManager::levelfail_ads() {
  if (AdsManagerNew* a = ads()) a->ShowNonVideo_Interstitial();
  setTimeScale(0);
}

// Handles the in-race buttons by name; an unknown name just applies the stored sound setting. That
// setting is applied first on each press, with the same pair of tests as in onCreated.
void GameManager::inlevelscenebtn(std::string btn) {
  auto& store = platform::settings();
  if (store.getInt(keys::Sound) > 1) platform::AudioListener::setPaused(true);
  if (store.getInt(keys::Sound) > 2) platform::AudioListener::setPaused(false);
  const int L = lvlnumber;
  auto hideRect = [] {
    if (AdsManagerNew* a = ads()) a->HideRectBanner();
  };
  if (btn == "pause") {
    if (lvlcomplete) return;
    setText(controltext, store.getInt(keys::control) == 1 ? "TILT" : "BUTTONS");
    show(pasue_panel, true);
    show(gameplay_panel, false);
    DeactivateBikeSounds();
    // Clears the throttle so that it is not still held when the race resumes.
    if (BikeControl* b = playerBikeControl()) b->accelFwd = 0;
    if (AdsManagerNew* a = ads()) a->ShowRectBanner();
    logEvent("pausebtn_clicked", L);
    setTimeScale(0);
  } else if (btn == "Home") {
    hideRect();
    loadMainMenu();
    logEvent("homebtn_clicked", L);
  } else if (btn == "restart") {
    hideRect();
    // The pause or result panel may have stopped time, and the reloaded race needs it running.
    setTimeScale(1);
    logEvent("restartbtn_clicked", L);
    reloadGameplay();
  } else if (btn == "resume") {
    hideRect();
    setTimeScale(1);
    ActivateBikeSounds();
    show(pasue_panel, false);
    show(gameplay_panel, true);
    logEvent("resumebtn_clicked", L);
  } else if (btn == "next") {
    hideRect();
    setTimeScale(1);
    // Levels 1 and 2 lead straight into the next race; later ones go back to the menu.
    if (L > 2) {
      loadMainMenu();
    } else {
      store.setInt(keys::levelcompleted, 0);
      // The menu's number is raised rather than lvlnumber, because onCreated copies it from there
      // after the reload.
      ++UIHandlerV2::lvlnumber;
      reloadGameplay();
    }
    // Logs the number after the increase, so "next" on level 1 is recorded with 2.
    logEvent("nextbtn_clicked", UIHandlerV2::lvlnumber);
  } else if (btn == "rateus") {
    platform::Links::of(platform::engine()).open(rateusLink);
  } else if (btn == "sound") {
    Issound = !Issound;
    // Stores 2 for paused and 3 for playing, so the choice survives a reload.
    store.setInt(keys::Sound, Issound ? 2 : 3);
    platform::AudioListener::setPaused(Issound);
  }
}

void GameManager::SkipLevelButton() {
  // Set before the ad is requested, so the flag is already in place while the ad runs.
  isskip = true;
  if (AdsManagerNew* a = ads()) a->ShowRewadedAd();
}

// Records the level as reached without a win, and marks it as skipped for the menu scene it then
// loads.
void GameManager::SkipcurrentLevel() {
  storeLevelReached(lvlnumber);
  platform::settings().setInt(keys::levelskiped, 1);
  loadMainMenu();
}

void GameManager::Showvnflvlskip() {
  show(videonotfoundlvlskip, true);
}

// ---- fuel -------------------------------------------------------------------------------------

void GameManager::watchvideotorefuel() {
  isfuel = true;
  if (AdsManagerNew* a = ads()) a->ShowRewadedAd();
}

// Fills the tank and swaps the panels, but time stays stopped until playafterrefuel, so no fuel
// burns while the filled panel is up.
void GameManager::GiveFuel() {
  if (FuelManager* fuel = FuelManager::instance.get()) fuel->Refuel();
  show(Refuelpanel, false);
  show(Filledpanel, true);
}

// Declining the refuel counts as a failed race; levelfail_fn also sets time running again.
void GameManager::closefuelpanel() {
  show(Refuelpanel, false);
  levelfail_fn();
}

// Ends the stop that began in FuelManager::onFrame. The sounds come back here because the empty
// tank had switched them off.
void GameManager::playafterrefuel() {
  setTimeScale(1);
  show(Filledpanel, false);
  ActivateBikeSounds();
}

void GameManager::Showvnfrefuel() {
  show(videonotfoundrefuel, true);
}

// ---- boosts -----------------------------------------------------------------------------------

void GameManager::BoosterPicked() {
  spawnOnBike(boosterEFX, PlayerBike);
}
