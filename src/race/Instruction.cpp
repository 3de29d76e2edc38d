/*
 * Fills the instruction text once at start, then does nothing until the button calls Ok, which
 * hands over to the intro camera and the gameplay panel. Each handle is checked on its own, so an
 * unset object skips just its own step.
 */
#include "race/Instruction.h"

#include "menu/UIHandlerV2.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"

void Instruction::reflect(platform::TypeBuilder<Instruction>& t) {
  t.field("instruction", &Instruction::instruction)
      .field("instructiontext", &Instruction::instructiontext)
      .field("CamanimObject", &Instruction::CamanimObject)
      .op("Ok", &Instruction::Ok);
}

void Instruction::onShown() {
  // Hiding the rectangle banner waits for the ad service, which is not in the scene yet.
}

void Instruction::onStarted() {
  const int index = UIHandlerV2::lvlnumber - 1;
  platform::Text* text = instructiontext.get();
  // The sign test comes first: level 0 gives index -1, which the cast would turn into a huge
  // number.
  if (text && index >= 0 && static_cast<size_t>(index) < instruction.size())
    text->text = instruction[static_cast<size_t>(index)];
}

void Instruction::Ok() {
  if (platform::GameObject* cam = CamanimObject.get()) cam->setActive(true);
  if (platform::Transform* parent = transform().parent()) parent->gameObject().setActive(false);
  if (GameManager* gm = GameManager::instance.get())
    if (platform::GameObject* panel = gm->gameplay_panel.get()) panel->setActive(true);
  gameObject().setActive(false);
}
