#pragma once
// What every audio backend shares: where each playing AudioSource is in its clip, how loud it
// is and where it sits relative to the AudioListener, and which sources get one of the
// backend's voices. Sources that are not heard keep their place in time, so a source that gets a
// voice back resumes where it would be; a one-shot source stops when its clip has run out, as a
// sound device does. While the listener is paused nothing advances.
//
// Loudness: volume × the listener's volume, muted = 0, times the distance attenuation
// referenceDistance / max(distance, referenceDistance) (OpenAL's inverse distance, clamped).
// When there are more sources than voices, the quietest are dropped (ties keep scene order).

#include <cstddef>
#include <map>
#include <vector>

#include "platform/audio/sound_library.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

class AudioSource;
class World;

struct VoicePlan {
  AudioSource* source = nullptr;
  SharedSoundClip clip;
  double position = 0;     // seconds into the clip, at the clip's own rate
  bool restarted = false;  // play() was called since the last update
  float gain = 0;
  float pitch = 1;
  bool loop = false;
  Vec3 relative;  // listener space: x right, y up, z ahead, metres
};

class VoiceTracker {
 public:
  float referenceDistance = 6;  // m: full volume up to here

  // Advances every playing source by `seconds` of real time (nothing while paused) and plans
  // at most `maxVoices` voices, loudest first.
  const std::vector<VoicePlan>& update(World& world, const SoundLibrary& library, double seconds,
                                       size_t maxVoices);
  const std::vector<VoicePlan>& voices() const { return voices_; }
  // Playing sources seen in the last update, heard or not.
  size_t playingCount() const { return playing_; }
  void clear();

 private:
  struct Cursor {
    Handle<AudioSource> source;
    int playCount = 0;
    double position = 0;
  };
  std::map<AudioSource*, Cursor> cursors_;
  std::vector<VoicePlan> voices_;
  size_t playing_ = 0;
};

}  // namespace platform
