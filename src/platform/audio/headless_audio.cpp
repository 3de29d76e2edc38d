/*
 * Advances the tracker once per draw by unscaled time, discarding the planned voices.
 */
#include "platform/audio/headless_audio.h"

namespace platform {

void HeadlessAudio::draw(Engine& engine) {
  tracker_.update(engine.world(), SoundLibrary::of(engine), engine.time().unscaledDeltaTime(),
                  maxVoices_);
}

}  // namespace platform
