#include "race/CheckpointPicked.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

void CheckpointPicked::reflect(platform::TypeBuilder<CheckpointPicked>&) {}

void CheckpointPicked::onTriggerEnter(platform::Collider& other) {
  if (!other.compareTag(tags::pcollider)) return;
  // Destroy waits for the end of the frame; a second player collider in the same step must not
  // count the checkpoint again.
  if (gameObject().destroyPending()) return;
  if (GameManager* gm = GameManager::instance.get()) {
    gm->updateCurrentCheckpoints();
    if (platform::AudioSource* sound = gm->Checkpointpicksound.get()) sound->play();
  }
  platform::log::debug("entered in pcollider");
  gameObject().world().destroy(gameObject());
}
