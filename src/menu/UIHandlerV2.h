#pragma once
// The main menu's handler: panel navigation, back key and quit dialog, the garage (bikes,
// buying, grants, modifications), starting a level, the steering and sound settings, rate-us,
// sharing and links. The level chosen in the menu outlives the scene change into the race.

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace platform {
class Image;
class Text;
}  // namespace platform
class Purchaseable;

class UIHandlerV2 : public platform::Component {
  KESTROVA_COMPONENT(UIHandlerV2)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;
  using TextRef = platform::Handle<platform::Text>;

  // Level number L (1-based) of the race to play.
  static int lvlnumber;
  static platform::Handle<UIHandlerV2> instance;

  static void reflect(platform::TypeBuilder<UIHandlerV2>& t);

  // Panels in navigation order: 0 quit dialog, 1 "mainmenu", 2 garage, 3 level selection.
  std::vector<ObjectRef> navigateAbleUIPanels;
  // Pop-ups: 0 not enough cash for a modification, 1 not enough cash for a bike.
  std::vector<ObjectRef> popUpUIPanels;
  std::vector<platform::Handle<Purchaseable>> purchaseable_Items;
  TextRef priceText, playerCashText;
  ObjectRef priceBG, buyButton, nextButton, modificationBuyButton;
  int uICounter = 1;
  int shopCounter = 0;
  int popUP_Index = 0;
  bool popUpUIEnabled = false;
  platform::Handle<Purchaseable> selectedItem;
  std::vector<platform::Handle<platform::Image>> specsSliders;
  std::vector<ObjectRef> selectorPositions;
  std::vector<ObjectRef> lockImages;
  ObjectRef selector;
  int finalIndex = 0;
  TextRef controltext;
  ObjectRef starstofill, thankyoubtn, ratesubtn, rateusstuff, thankyoustuff;
  ObjectRef loadingpanel;
  std::vector<ObjectRef> tutorialobject, flareobject;
  ObjectRef bikeunlockalert, tbikesunlockalert, Maincanvas, MainCamerap, ParticleCamera;
  std::vector<ObjectRef> levels;
  ObjectRef crossButton, leftButton, rightButton;
  // The links: the rate-us store page, the game's store page for sharing, the developer's page.
  std::string rateusLink, shareLink, moregamesLink;

  void onCreated() override;
  void onShown() override;
  void onStarted() override;
  void onFrame() override;

  // Garage.
  void ShopItems_Navigation(std::string direction);
  void poke();
  void SwapItem(int val);
  void SwapItemBybuttons(int val);
  void Buy();
  void PurchaseCheck();
  void PurchaseCheck_new();
  void SwapItem_two();
  void ActivateLastSelectedObject();
  void UpdateSelector();
  void UpdateLockImages();
  void OpenPopupUIPanel(int index);
  void ClosePopupUIPanel();
  void UnlockNextBike();
  void Unlock2Bikes();
  void UnlocknextBike_new();
  void UnlocktwoBikes_new();
  void Unlock2BikesPT();

  // Modifications of the shown bike.
  void ChangeBodyColor(int index);
  void ChangeVehicleRim(int index);
  void BuyModification();
  void ModificationCheck(int price, bool cashCheck);

  // Level selection.
  void levelSelection_btn(int levelnumber);
  void Loadnextscene();
  void nextscene();

  // Shell.
  void NextButton();
  void PreviousButton();
  void CrossButton();
  void quitno();
  void QuitYes();
  void GameQuit();
  void TiltControl();
  void ButtonsControl();
  void ChangeSound();
  void t_rateus(std::string btnno);
  void Rateusp2();
  void share();
  void Moregames();
  void Activatetuturial();

 private:
  Purchaseable* item(int index) const;
  void showSpecs();
  void showCash();
  // Whether the grant gave a bike; the one given becomes selectedItem.
  bool grantNext();
  void showAlert(const ObjectRef& alert);
};
