/*
 * Drives the menu from two counters: uICounter picks the visible navigation panel and shopCounter
 * the visible bike, while selectedItem and finalIndex follow the bike last stepped to or granted.
 * onCreated resets the counters, onShown restores the last owned bike and acts on what the race
 * left in the store, and onStarted requests ads and applies the control and sound settings. Garage
 * navigation ends in PurchaseCheck, which shows either the price or the bike as owned. Starting a
 * level sets lvlnumber first and loads the race scene after a delay.
 */
#include "menu/UIHandlerV2.h"

#include "ads/AdsManagerNew.h"
#include "ads/SocialNetworks.h"
#include "menu/LevelSelection.h"
#include "menu/Purchaseable.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/services/links.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "shared/SceneNames.h"
#include "shared/SettingsKeys.h"

int UIHandlerV2::lvlnumber = 0;
platform::Handle<UIHandlerV2> UIHandlerV2::instance;

namespace {

void show(const UIHandlerV2::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.get()) g->setActive(on);
}
// Tests the whole hierarchy, so a panel that is active under an inactive parent counts as not
// shown.
bool shown(const UIHandlerV2::ObjectRef& o) {
  return o && o->activeInHierarchy();
}
void setText(const UIHandlerV2::TextRef& t, std::string value) {
  if (platform::Text* x = t.get()) x->text = std::move(value);
}
AdsManagerNew* ads() {
  return AdsManagerNew::Instance.get();
}
// Gives null for an index outside the list, which lets callers pass a counter plus or minus one
// without checking it first.
const UIHandlerV2::ObjectRef* at(const std::vector<UIHandlerV2::ObjectRef>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}
void showAt(const std::vector<UIHandlerV2::ObjectRef>& list, int i, bool on) {
  if (const auto* o = at(list, i)) show(*o, on);
}
// Recognises the main menu by its object's name, not by its index, so renaming that object changes
// when the cross button appears.
bool isMainMenu(const std::vector<UIHandlerV2::ObjectRef>& list, int i) {
  const auto* o = at(list, i);
  return o && o->get() && (*o)->name() == names::mainmenu;
}

// The grant order: bikes 1 to 5 of the garage.
constexpr int kFirstGranted = 1;
// Bike 0 is left out because onShown marks it as purchased anyway.
constexpr int kLastGranted = 5;

}  // namespace

// The delayed calls in this class go by name: "nextscene" and "Rateusp2" have to match the names
// registered here.
void UIHandlerV2::reflect(platform::TypeBuilder<UIHandlerV2>& t) {
  using U = UIHandlerV2;
  t.staticField("lvlnumber", &U::lvlnumber)
      .field("navigateAbleUIPanels", &U::navigateAbleUIPanels)
      .field("popUpUIPanels", &U::popUpUIPanels)
      .field("purchaseable_Items", &U::purchaseable_Items)
      .field("priceText", &U::priceText)
      .field("playerCashText", &U::playerCashText)
      .field("priceBG", &U::priceBG)
      .field("buyButton", &U::buyButton)
      .field("nextButton", &U::nextButton)
      .field("modificationBuyButton", &U::modificationBuyButton)
      .field("uICounter", &U::uICounter)
      .field("shopCounter", &U::shopCounter)
      .field("popUP_Index", &U::popUP_Index)
      .field("popUpUIEnabled", &U::popUpUIEnabled)
      .field("selectedItem", &U::selectedItem)
      .field("specsSliders", &U::specsSliders)
      .field("selectorPositions", &U::selectorPositions)
      .field("lockImages", &U::lockImages)
      .field("selector", &U::selector)
      .field("finalIndex", &U::finalIndex)
      .field("controltext", &U::controltext)
      .field("starstofill", &U::starstofill)
      .field("thankyoubtn", &U::thankyoubtn)
      .field("ratesubtn", &U::ratesubtn)
      .field("rateusstuff", &U::rateusstuff)
      .field("thankyoustuff", &U::thankyoustuff)
      .field("loadingpanel", &U::loadingpanel)
      .field("tutorialobject", &U::tutorialobject)
      .field("flareobject", &U::flareobject)
      .field("bikeunlockalert", &U::bikeunlockalert)
      .field("tbikesunlockalert", &U::tbikesunlockalert)
      .field("Maincanvas", &U::Maincanvas)
      .field("MainCamerap", &U::MainCamerap)
      .field("ParticleCamera", &U::ParticleCamera)
      .field("levels", &U::levels)
      .field("crossButton", &U::crossButton)
      .field("leftButton", &U::leftButton)
      .field("rightButton", &U::rightButton)
      .field("rateusLink", &U::rateusLink)
      .field("shareLink", &U::shareLink)
      .field("moregamesLink", &U::moregamesLink)
      .op("ShopItems_Navigation", &U::ShopItems_Navigation)
      .op("poke", &U::poke)
      .op("SwapItem", &U::SwapItem)
      .op("SwapItemBybuttons", &U::SwapItemBybuttons)
      .op("Buy", &U::Buy)
      .op("PurchaseCheck", &U::PurchaseCheck)
      .op("PurchaseCheck_new", &U::PurchaseCheck_new)
      .op("SwapItem_two", &U::SwapItem_two)
      .op("ActivateLastSelectedObject", &U::ActivateLastSelectedObject)
      .op("UpdateSelector", &U::UpdateSelector)
      .op("UpdateLockImages", &U::UpdateLockImages)
      .op("OpenPopupUIPanel", &U::OpenPopupUIPanel)
      .op("ClosePopupUIPanel", &U::ClosePopupUIPanel)
      .op("UnlockNextBike", &U::UnlockNextBike)
      .op("Unlock2Bikes", &U::Unlock2Bikes)
      .op("ChangeBodyColor", &U::ChangeBodyColor)
      .op("ChangeVehicleRim", &U::ChangeVehicleRim)
      .op("BuyModification", &U::BuyModification)
      .op("levelSelection_btn", &U::levelSelection_btn)
      .op("Loadnextscene", &U::Loadnextscene)
      .op("nextscene", &U::nextscene)
      .op("NextButton", &U::NextButton)
      .op("PreviousButton", &U::PreviousButton)
      .op("CrossButton", &U::CrossButton)
      .op("quitno", &U::quitno)
      .op("QuitYes", &U::QuitYes)
      .op("GameQuit", &U::GameQuit)
      .op("TiltControl", &U::TiltControl)
      .op("ButtonsControl", &U::ButtonsControl)
      .op("ChangeSound", &U::ChangeSound)
      .op("t_rateus", &U::t_rateus)
      .op("Rateusp2", &U::Rateusp2)
      .op("share", &U::share)
      .op("Moregames", &U::Moregames)
      .op("Activatetuturial", &U::Activatetuturial);
}

// Null stands both for an index out of range and for an empty slot, so callers need a single test.
Purchaseable* UIHandlerV2::item(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= purchaseable_Items.size()) return nullptr;
  return purchaseable_Items[static_cast<size_t>(index)].get();
}

void UIHandlerV2::showSpecs() {
  Purchaseable* p = selectedItem.get();
  if (!p) return;
  // A missing slider becomes null, which UpdateSpecs skips.
  auto bar = [this](size_t i) { return i < specsSliders.size() ? specsSliders[i].get() : nullptr; };
  p->UpdateSpecs(bar(0), bar(1), bar(2));
}

void UIHandlerV2::showCash() {
  setText(playerCashText, "$" + std::to_string(platform::settings().getInt(keys::PlayerCash)));
}

// ---- lifecycle ------------------------------------------------------------------------------

void UIHandlerV2::onCreated() {
  // Panel 1 is the main menu. Later steps are relative to these two values, and onShown counts on
  // them when it moves forward a fixed number of panels.
  uICounter = 1;
  shopCounter = 0;
}

void UIHandlerV2::onShown() {
  auto& store = platform::settings();
  if (AdsManagerNew* a = ads()) a->HideRectBanner();
  // The delays before the race scene and after the rate-us link count game time, so they would not
  // run out if it were still stopped.
  platform::engine().time().setTimeScale(1);
  if (store.getInt(keys::tutorial) == 0) Activatetuturial();
  showCash();

  // Bike 0 is selected and marked owned before the stored selection is replayed. With a stored
  // index of 0 the replay takes no step, and this assignment is what showSpecs then relies on.
  selectedItem = item(0);
  if (Purchaseable* first = item(0)) store.setString(first->name(), keys::Purchased);
  ActivateLastSelectedObject();
  showSpecs();
  UpdateLockImages();

  if (store.getInt(keys::levelcompleted) == 1) {
    // From the main menu (1), one step ends in the garage (2), where a granted bike is announced,
    // and two steps end in level selection (3).
    if (store.getInt(keys::Bikes) == 1 || store.getInt(keys::UnlockNextBike) == 1) {
      NextButton();
      // The double grant goes first: with bikes 1 to 5 unowned and both grants due, it gives 1 and
      // 2, and UnlockNextBike then gives 3.
      Unlock2Bikes();
      UnlockNextBike();
    } else {
      NextButton();
      NextButton();
    }
    // Cleared so that showing the menu again does not move the panels a second time.
    store.setInt(keys::levelcompleted, 0);
  }
  if (store.getInt(keys::levelskiped) == 1) {
    NextButton();
    NextButton();
    store.setInt(keys::levelskiped, 0);
  }
}

void UIHandlerV2::onStarted() {
  instance = this;
  if (AdsManagerNew* a = ads()) {
    a->RequestBanner();
    a->RequestRectBanner();
    a->RequestInterstitial_Video();
    a->RequestRewardedAd();
  }
  auto& store = platform::settings();
  const int control = store.getInt(keys::control);
  if (control == 1) setText(controltext, "TILT");
  if (control == 0) setText(controltext, "BUTTONS");

  // The toggle shows the sound as on or off, the sense ChangeSound reads it in; setting it only
  // fires ChangeSound (if wired) when it changes, which stores the value already there.
  const int sound = store.getInt(keys::Sound);
  platform::GameObject* o = gameObject().world().find(names::Sound);
  auto* toggle = o ? o->getComponent<platform::Toggle>() : nullptr;
  // A stored 2 pauses the sound. A stored 3 passes both tests, so it is paused and then resumed; 0
  // and 1 leave listener and toggle as they are. The value was read once above, so a ChangeSound
  // fired by the first block cannot alter the second test.
  if (sound >= 2) {
    platform::AudioListener::setPaused(true);
    if (toggle) toggle->setIsOn(false);
  }
  if (sound >= 3) {
    platform::AudioListener::setPaused(false);
    if (toggle) toggle->setIsOn(true);
  }
}

void UIHandlerV2::onFrame() {
  if (platform::Input::of(platform::engine()).backPressed()) {
    // In the quit dialog (0) there is no panel further back, so the back key goes forward to the
    // main menu.
    if (uICounter <= 0)
      NextButton();
    else
      PreviousButton();
  }
  // Checked each frame, so the code that opens or closes the not-enough-cash pop-up need not touch
  // the arrows.
  if (const auto* garage = at(navigateAbleUIPanels, 2); garage && shown(*garage)) {
    const auto* cashPopUp = at(popUpUIPanels, 1);
    const bool arrows = !(cashPopUp && shown(*cashPopUp));
    show(leftButton, arrows);
    show(rightButton, arrows);
  }
}

// ---- garage ---------------------------------------------------------------------------------

void UIHandlerV2::SwapItem(int val) {
  // Counts from the bike shown now, so callers must move shopCounter after this call. Moved before
  // it, the wrong bike would be hidden and the step taken twice.
  finalIndex = shopCounter + val;
  if (Purchaseable* shownNow = item(shopCounter)) shownNow->gameObject().setActive(false);
  Purchaseable* next = item(shopCounter + val);
  if (next) next->gameObject().setActive(true);
  // An empty slot clears the selection too; showSpecs and PurchaseCheck then return without
  // changing anything.
  selectedItem = next;
  showSpecs();
}

void UIHandlerV2::ShopItems_Navigation(std::string direction) {
  const int count = static_cast<int>(purchaseable_Items.size());
  // With an empty list, a step to the left would set shopCounter to -1.
  if (count == 0 || (direction != "Right" && direction != "Left")) return;
  // Stepping closes the not-enough-cash pop-up; closing it through the pop-up mechanism keeps
  // the next Buy able to open it again.
  if (popUpUIEnabled && popUP_Index == 1)
    ClosePopupUIPanel();
  else
    showAt(popUpUIPanels, 1, false);
  if (direction == "Right") {
    if (shopCounter >= count - 1) {
      // Wraps from the last bike to the first: with six bikes at index 5, the step is -5 and lands
      // on 0.
      SwapItem(1 - count);
      shopCounter = 0;
    } else {
      SwapItem(1);
      ++shopCounter;
    }
  } else {
    if (shopCounter != 0) {
      SwapItem(-1);
      --shopCounter;
    } else {
      SwapItem(count - 1);
      shopCounter = count - 1;
    }
  }
  // Comes after shopCounter has moved, because PurchaseCheck stores that index as the last
  // selection.
  PurchaseCheck();
}

void UIHandlerV2::poke() {
  ShopItems_Navigation("Right");
}

void UIHandlerV2::SwapItemBybuttons(int val) {
  // Tested before anything changes, so an invalid index leaves the current bike on show.
  if (!item(val)) return;
  finalIndex = shopCounter = val;
  for (int i = 0; i < static_cast<int>(purchaseable_Items.size()); ++i)
    if (Purchaseable* p = item(i)) p->gameObject().setActive(false);
  item(val)->gameObject().setActive(true);
  selectedItem = item(val);
  showSpecs();
  ClosePopupUIPanel();
  PurchaseCheck();
}

void UIHandlerV2::PurchaseCheck() {
  Purchaseable* p = selectedItem.get();
  if (!p) return;
  if (p->owned()) {
    show(priceBG, false);
    show(buyButton, false);
    // Stored only for an owned bike, so looking at a locked one does not change which bike the
    // menu returns to.
    platform::settings().setInt(keys::LastSelectedObject, shopCounter);
    UpdateSelector();
    UpdateLockImages();
  } else {
    show(priceBG, true);
    show(buyButton, true);
    UpdateSelector();
    setText(priceText, std::to_string(p->item_Price) + "$");
  }
}

// The variant for grants. It leaves LastSelectedObject and the selector alone, since a granted
// selectedItem may be a different bike from the one at shopCounter, which PurchaseCheck would
// store.
void UIHandlerV2::PurchaseCheck_new() {
  Purchaseable* p = selectedItem.get();
  if (!p || !p->owned()) return;
  show(priceBG, false);
  show(buyButton, false);
  UpdateLockImages();
}

void UIHandlerV2::SwapItem_two() {
  PurchaseCheck_new();
}

void UIHandlerV2::ActivateLastSelectedObject() {
  // Read once before the loop, because each step onto an owned bike overwrites the key. With 3
  // stored and bikes 1 and 3 owned, the first step writes 1 and the third writes 3 again. The
  // steps start from shopCounter, which has to be 0 for the result to match the stored index.
  const int steps = platform::settings().getInt(keys::LastSelectedObject);
  for (int i = 0; i < steps; ++i) ShopItems_Navigation("Right");
}

void UIHandlerV2::UpdateSelector() {
  platform::GameObject* s = selector.get();
  // Follows finalIndex, which SwapItem has already set when shopCounter still holds the previous
  // bike.
  const auto* target = at(selectorPositions, finalIndex);
  platform::GameObject* to = target ? target->get() : nullptr;
  if (!s || !to) return;
  auto* sr = s->getComponent<platform::RectTransform>();
  auto* tr = to->getComponent<platform::RectTransform>();
  // UI objects are aligned by anchored position, others by world position. In both cases only x
  // changes, so the selector keeps its height.
  if (sr && tr) {
    sr->anchoredPosition.x = tr->anchoredPosition.x;
    return;
  }
  platform::Vec3 p = s->transform().position();
  p.x = to->transform().position().x;
  s->transform().setPosition(p);
}

// Only hides locks, for owned bikes and for those priced 0; a lock hidden earlier is not brought
// back.
void UIHandlerV2::UpdateLockImages() {
  for (int k = 0; k < static_cast<int>(lockImages.size()); ++k) {
    Purchaseable* p = item(k);
    if (p && (p->item_Price == 0 || p->owned())) show(lockImages[static_cast<size_t>(k)], false);
  }
}

void UIHandlerV2::OpenPopupUIPanel(int index) {
  // One pop-up at a time: a request made while another is open is dropped, so popUP_Index keeps
  // naming the panel that ClosePopupUIPanel has to hide.
  if (popUpUIEnabled) return;
  popUP_Index = index;
  popUpUIEnabled = true;
  showAt(popUpUIPanels, index, true);
}

void UIHandlerV2::ClosePopupUIPanel() {
  popUpUIEnabled = false;
  showAt(popUpUIPanels, popUP_Index, false);
}

void UIHandlerV2::Buy() {
  Purchaseable* p = item(shopCounter);
  if (!p) return;
  auto& store = platform::settings();
  const int cash = store.getInt(keys::PlayerCash);
  // Exact cash is enough: 500 for a bike at 500 buys it and leaves 0.
  if (cash < p->item_Price) {
    OpenPopupUIPanel(1);
    return;
  }
  // Ownership has to be stored before PurchaseCheck below, which reads it back to hide the price
  // and the buy button.
  store.setString(p->name(), keys::Purchased);
  store.setInt(keys::PlayerCash, cash - p->item_Price);
  showCash();
  PurchaseCheck();
}

// Gives the first bike from 1 to 5 that is present and not owned: with 1 and 2 owned it gives 3.
// When none is left it returns false and changes nothing. The bike on show and shopCounter stay as
// they are.
bool UIHandlerV2::grantNext() {
  for (int i = kFirstGranted; i <= kLastGranted; ++i) {
    Purchaseable* p = item(i);
    if (!p || p->owned()) continue;
    platform::settings().setString(p->name(), keys::Purchased);
    finalIndex = i;
    selectedItem = p;
    return true;
  }
  return false;
}

void UIHandlerV2::UnlocknextBike_new() {
  grantNext();
}

void UIHandlerV2::UnlocktwoBikes_new() {
  // With a single bike left only that one is given, and after two grants the second is the
  // selected one.
  if (grantNext()) grantNext();
}

void UIHandlerV2::showAlert(const ObjectRef& alert) {
  show(alert, true);
  show(ParticleCamera, true);
  show(MainCamerap, false);
  show(Maincanvas, false);
}

void UIHandlerV2::UnlockNextBike() {
  auto& store = platform::settings();
  // The flag works as a one-time ticket: 1 allows one grant, and it is set back to 0 below.
  if (store.getInt(keys::UnlockNextBike) != 1) return;
  UnlocknextBike_new();
  Purchaseable* p = selectedItem.get();
  platform::log::info("selected item name is = {}", p ? p->name() : std::string());
  PurchaseCheck_new();
  showSpecs();
  PurchaseCheck_new();
  store.setInt(keys::UnlockNextBike, 0);
  showAlert(bikeunlockalert);
}

void UIHandlerV2::Unlock2Bikes() {
  auto& store = platform::settings();
  // Both keys must hold 1; either one alone gives nothing.
  if (store.getInt(keys::Bikes) != 1 || store.getInt(keys::lvlsixbikes) != 1) return;
  UnlocktwoBikes_new();
  Purchaseable* p = selectedItem.get();
  platform::log::info("selected item name is = {}", p ? p->name() : std::string());
  PurchaseCheck_new();
  showSpecs();
  PurchaseCheck_new();
  Unlock2BikesPT();
}

void UIHandlerV2::Unlock2BikesPT() {
  auto& store = platform::settings();
  // A 2 fails the test for 1 here and in onShown, so the grant is not repeated on the next visit.
  store.setInt(keys::Bikes, 2);
  store.setInt(keys::lvlsixbikes, 2);
  show(ParticleCamera, true);
  show(tbikesunlockalert, true);
  show(MainCamerap, false);
  show(Maincanvas, false);
}

// ---- modifications --------------------------------------------------------------------------

void UIHandlerV2::ChangeBodyColor(int index) {
  if (Purchaseable* p = selectedItem.get())
    ModificationCheck(p->ModificationHandler(0, index), false);
}

void UIHandlerV2::ChangeVehicleRim(int index) {
  if (Purchaseable* p = selectedItem.get())
    ModificationCheck(p->ModificationHandler(1, index), false);
}

void UIHandlerV2::BuyModification() {
  // PurchaseMod returns a price only when the purchase did not go through, so here a nonzero
  // result opens pop-up 0.
  if (Purchaseable* p = selectedItem.get()) ModificationCheck(p->PurchaseMod(), true);
}

void UIHandlerV2::ModificationCheck(int price, bool cashCheck) {
  if (price != 0) {
    show(priceBG, true);
    show(modificationBuyButton, true);
    setText(priceText, std::to_string(price) + "$");
    if (cashCheck) OpenPopupUIPanel(0);
  } else {
    show(priceBG, false);
    show(modificationBuyButton, false);
    // Read again from the store, as a completed purchase may have changed the cash.
    setText(playerCashText, std::to_string(platform::settings().getInt(keys::PlayerCash)));
  }
}

// ---- level selection ------------------------------------------------------------------------

void UIHandlerV2::levelSelection_btn(int levelnumber) {
  show(loadingpanel, true);
  // Set at once, not in nextscene, because the delayed call carries no argument.
  lvlnumber = levelnumber;
  invoke("nextscene", 6.0f);
}

void UIHandlerV2::Loadnextscene() {
  // lvlnumber is 1-based, so a counter of 4 starts level 5.
  levelSelection_btn(LevelSelection::counter + 1);
}

void UIHandlerV2::nextscene() {
  platform::engine().scenes().loadScene(names::Gameplay);
}

// ---- shell ----------------------------------------------------------------------------------

void UIHandlerV2::NextButton() {
  showAt(navigateAbleUIPanels, uICounter, false);
  showAt(navigateAbleUIPanels, uICounter + 1, true);
  ++uICounter;
  // Hides the cross button on arrival at a panel other than the main menu; PreviousButton shows it
  // again on the way back.
  if (!isMainMenu(navigateAbleUIPanels, uICounter)) show(crossButton, false);
}

void UIHandlerV2::PreviousButton() {
  // An open pop-up uses up the back step: it closes and the panel stays.
  if (popUpUIEnabled) {
    ClosePopupUIPanel();
    return;
  }
  showAt(navigateAbleUIPanels, uICounter, false);
  showAt(navigateAbleUIPanels, uICounter - 1, true);
  // uICounter drops only afterwards, so the panel being entered is still uICounter - 1 here.
  if (isMainMenu(navigateAbleUIPanels, uICounter - 1)) show(crossButton, true);
  --uICounter;
}

void UIHandlerV2::CrossButton() {
  if (uICounter <= 0)
    NextButton();
  else
    PreviousButton();
}

void UIHandlerV2::quitno() {
  // While the quit dialog is up uICounter is 0, so this goes forward to the main menu.
  CrossButton();
}

void UIHandlerV2::QuitYes() {
  platform::engine().quit();
}

void UIHandlerV2::GameQuit() {
  platform::engine().quit();
}

void UIHandlerV2::TiltControl() {
  platform::settings().setInt(keys::control, 1);
  setText(controltext, "TILT");
}

void UIHandlerV2::ButtonsControl() {
  platform::settings().setInt(keys::control, 0);
  setText(controltext, "BUTTONS");
}

void UIHandlerV2::ChangeSound() {
  platform::GameObject* o = gameObject().world().find(names::Sound);
  auto* toggle = o ? o->getComponent<platform::Toggle>() : nullptr;
  // Without the toggle there is no state to read, so neither the setting nor the listener changes.
  if (!toggle) return;
  if (toggle->isOn) {
    // 3 is on and 2 is off, the same values onStarted tests at the next start.
    platform::settings().setInt(keys::Sound, 3);
    platform::AudioListener::setPaused(false);
  } else {
    platform::settings().setInt(keys::Sound, 2);
    platform::AudioListener::setPaused(true);
  }
}

// One handler for the whole rate-us dialog, chosen by the button's name. "star4" fills 0.8 and
// offers the store button, "star3" fills 0.6 and offers the thank-you. An unknown name does
// nothing.
void UIHandlerV2::t_rateus(std::string btnno) {
  struct Stars {
    const char* name;
    float fill;
  };
  static constexpr Stars kStars[] = {
      {"star1", 0.2f}, {"star2", 0.4f}, {"star3", 0.6f}, {"star4", 0.8f}, {"star5", 1.0f}};
  for (size_t i = 0; i < std::size(kStars); ++i) {
    if (btnno != kStars[i].name) continue;
    if (platform::GameObject* o = starstofill.get())
      if (auto* image = o->getComponent<platform::Image>()) image->fillAmount = kStars[i].fill;
    // One to three stars lead to a thank-you, four or five to the store.
    const bool toStore = i >= 3;
    show(thankyoubtn, !toStore);
    show(ratesubtn, toStore);
    return;
  }
  if (btnno == "thankyou") {
    show(thankyoubtn, false);
    show(rateusstuff, false);
    show(thankyoustuff, true);
  } else if (btnno == "rateus") {
    platform::Links::of(platform::engine()).open(rateusLink);
    // The panel changes to the thank-you one second of game time after the link is opened.
    invoke("Rateusp2", 1.0f);
  }
}

void UIHandlerV2::Rateusp2() {
  show(rateusstuff, false);
  show(thankyoustuff, true);
  show(thankyoubtn, false);
  show(ratesubtn, false);
}

void UIHandlerV2::share() {
  SocialNetworks::ShareURL("Kestrova", shareLink);
}

void UIHandlerV2::Moregames() {
  platform::Links::of(platform::engine()).open(moregamesLink);
}

// Leaves the tutorial key as it is, so onShown repeats this while the key reads 0.
void UIHandlerV2::Activatetuturial() {
  for (const ObjectRef& o : tutorialobject) show(o, true);
  for (const ObjectRef& o : flareobject) show(o, false);
}
