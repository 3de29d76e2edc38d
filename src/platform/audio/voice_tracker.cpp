/*
 * Keeps one cursor per playing source and turns them into a list of voices each update. Stale
 * cursors are dropped first, then each source is advanced, wrapped or stopped, and given a gain
 * and a listener-space position. Sorting and the voice cap come last, so cursors move on for
 * unheard sources too. The returned list is a member, overwritten by the next update.
 */
#include "platform/audio/voice_tracker.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace platform {

// A source still playing at the next update counts as new and starts from 0.
void VoiceTracker::clear() {
  cursors_.clear();
  voices_.clear();
  playing_ = 0;
}

const std::vector<VoicePlan>& VoiceTracker::update(World& world, const SoundLibrary& library,
                                                   double seconds, size_t maxVoices) {
  const bool paused = AudioListener::paused;
  AudioListener* listener = world.findObjectOfType<AudioListener>();
  Vec3 ear;
  Quat facing = Quat::identity();
  float master = 1;
  if (listener) {
    ear = listener->transform().position();
    facing = listener->transform().rotation();
    master = listener->volume;
  }
  const Quat toEar = facing.inverse();

  // Forget sources that are gone or stopped.
  for (auto it = cursors_.begin(); it != cursors_.end();) {
    AudioSource* s = it->second.source.get();
    // The handle must still yield the very pointer used as key, otherwise the entry belongs to a
    // source that is gone.
    if (!s || s != it->first || !s->isPlaying() || !s->isActiveAndEnabled())
      it = cursors_.erase(it);
    else
      ++it;
  }

  std::vector<VoicePlan> all;
  for (AudioSource* s : world.findObjectsOfType<AudioSource>()) {
    if (!s->isActiveAndEnabled() || !s->isPlaying()) continue;
    SharedSoundClip clip = library.find(s->clip);
    // Such a source stays playing but is neither advanced nor counted.
    if (!clip || clip->samples.empty()) continue;
    auto [it, added] = cursors_.try_emplace(s);
    Cursor& c = it->second;
    VoicePlan v;
    // The count reveals a play() on a source that was already playing, which isPlaying alone would
    // not show.
    if (added || c.playCount != s->playCount()) {
      c = Cursor{Handle<AudioSource>(s), s->playCount(), 0};
      v.restarted = true;
    } else if (!paused) {
      c.position += seconds * std::max(s->pitch, 0.0f);
    }
    const double length = clip->seconds();
    // A loop carries the overshoot on: 2.5 s into a 2 s clip becomes 0.5 s.
    if (c.position >= length) {
      if (!s->loop) {
        s->stop();
        cursors_.erase(it);
        continue;
      }
      c.position = std::fmod(c.position, length);
    }
    v.source = s;
    v.clip = clip;
    v.position = c.position;
    v.pitch = s->pitch;
    v.loop = s->loop;
    v.relative = toEar * (s->transform().position() - ear);
    const float d = v.relative.magnitude();
    // With the default 6 m, a source at 12 m gets 0.5. The maximum also avoids dividing by zero at
    // the ear.
    const float fall = referenceDistance / std::max(d, referenceDistance);
    v.gain = s->mute ? 0.0f : std::max(s->volume, 0.0f) * master * fall;
    all.push_back(std::move(v));
  }
  playing_ = all.size();
  std::stable_sort(all.begin(), all.end(),
                   [](const VoicePlan& a, const VoicePlan& b) { return a.gain > b.gain; });
  if (all.size() > maxVoices) all.resize(maxVoices);
  voices_ = std::move(all);
  return voices_;
}

}  // namespace platform
