/*
 * Fills the standings board, which has one row per place with the name in the row's first child.
 * At start it turns on the rows and the background for the current level and schedules the
 * wrong-way call. From then on the PositionManagers reach it through the static instance and write
 * their own rows with Setposition.
 */
#include "standings/Positiondisplay.h"

#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/LevelGroups.h"
#include "standings/PositionManager.h"

platform::Handle<Positiondisplay> Positiondisplay::instance;

namespace {
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kGreen{0, 128 / 255.0f, 0, 1};

// Null when the row, the child or its text is missing, so callers can skip incomplete rows.
platform::Text* rowText(platform::GameObject* row, size_t child) {
  if (!row || row->transform().childCount() <= child) return nullptr;
  return row->transform().child(child).gameObject().getComponent<platform::Text>();
}
}  // namespace

void Positiondisplay::reflect(platform::TypeBuilder<Positiondisplay>& t) {
  t.field("positionimagearray", &Positiondisplay::positionimagearray)
      .field("bgfor7", &Positiondisplay::bgfor7)
      .field("bgfor5", &Positiondisplay::bgfor5)
      .field("bgfor2", &Positiondisplay::bgfor2)
      .op("activatedisplayimage", &Positiondisplay::activatedisplayimage)
      .op("activatebgs", &Positiondisplay::activatebgs)
      .op("wrongway", &Positiondisplay::wrongway);
}

void Positiondisplay::onStarted() {
  activatedisplayimage();
  activatebgs();
  invoke("wrongway", 5.0f);
}

void Positiondisplay::activatedisplayimage() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  platform::GameObject* grid = levelChild(gm->Aibikepositions, GameManager::lvlnumber);
  size_t riders = grid ? grid->transform().childCount() : 0;
  // The <= adds the player's row to the riders': five grid places turn on entries 0 to 5. Without
  // a grid only the first row is shown.
  for (size_t i = 0; i <= riders && i < positionimagearray.size(); ++i)
    if (platform::GameObject* row = positionimagearray[i].get()) row->setActive(true);
}

// Levels 1 to 10 each pick one background; any other level leaves them untouched.
void Positiondisplay::activatebgs() {
  const int L = GameManager::lvlnumber;
  const platform::Handle<platform::GameObject>* bg = nullptr;
  if (L == 3 || L == 9 || L == 10) bg = &bgfor7;
  if (L == 1 || L == 2 || L == 4 || L == 5 || L == 6 || L == 8) bg = &bgfor5;
  if (L == 7) bg = &bgfor2;
  if (bg)
    if (platform::GameObject* o = bg->get()) o->setActive(true);
}

void Positiondisplay::wrongway() {
  if (GameManager* gm = GameManager::instance.get()) gm->ActivateWrongway();
}

void Positiondisplay::Setposition(int num, std::string name) {
  // Places count from 1 while entries count from 0; a place of 0, held before the standings are
  // set up, is ignored.
  if (num < 1 || static_cast<size_t>(num) > positionimagearray.size()) return;
  platform::GameObject* row = positionimagearray[static_cast<size_t>(num - 1)].get();
  if (platform::Text* t = rowText(row, 0)) t->text = name;

  GameManager* gm = GameManager::instance.get();
  platform::GameObject* player = gm ? gm->PlayerBike.get() : nullptr;
  auto* pm = player ? player->getComponent<PositionManager>() : nullptr;
  // The player is recognised by name. Only the player's own update recolours the board, and it
  // whitens all rows first so that the row just left does not stay green.
  if (!pm || name != pm->Playername) return;
  for (auto& r : positionimagearray)
    for (size_t c = 0; c < 2; ++c)
      if (platform::Text* t = rowText(r.get(), c)) t->color = kWhite;
  for (size_t c = 0; c < 2; ++c)
    if (platform::Text* t = rowText(row, c)) t->color = kGreen;
}
