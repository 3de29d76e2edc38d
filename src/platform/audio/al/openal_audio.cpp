/*
 * Plays the voices that the tracker plans each frame on a fixed pool of OpenAL sources. draw asks
 * for the plan, follows the global pause, frees slots whose sound ended or changed, and then
 * starts or updates the rest. Sample buffers are cached by clip name and outlive scenes, while
 * slots are emptied when a scene unloads. If no device opens, the pool stays empty and hasDevice
 * turns the playback calls into no-ops.
 */
#include "platform/audio/al/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace platform {

struct OpenAlAudio::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

namespace {

// Looking for a device makes OpenAL Soft and the sound libraries under it (ALSA) print every
// backend that has none straight to stderr; the game says it once, in its own log.
ALCdevice* openQuietly() {
  // The final 0 keeps a log level already set in the environment.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // Text still waiting is flushed before the descriptor is redirected, or it would vanish into
  // /dev/null.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  ALCdevice* device = alcOpenDevice(nullptr);
  std::fflush(stderr);
  if (saved >= 0) {
    // Puts the real stderr back on its descriptor; without this the process's later error output
    // would be lost.
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
  return device;
}

}  // namespace

OpenAlAudio::OpenAlAudio(size_t maxVoices) : device_(std::make_unique<Device>()) {
  device_->device = openQuietly();
  if (!device_->device) {
    log::info("no sound device: the game runs silently");
    return;
  }
  device_->context = alcCreateContext(device_->device, nullptr);
  if (!device_->context || !alcMakeContextCurrent(device_->context)) {
    log::info("the sound device would not start: the game runs silently");
    if (device_->context) alcDestroyContext(device_->context);
    alcCloseDevice(device_->device);
    // hasDevice tests this pointer, so clearing it also keeps the destructor from closing the
    // device twice.
    device_->device = nullptr;
    device_->context = nullptr;
    return;
  }
  // The listener sits at the origin facing -z; sources are placed relative to it.
  alListener3f(AL_POSITION, 0, 0, 0);
  const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, orientation);
  for (size_t i = 0; i < maxVoices; ++i) {
    ALuint s = 0;
    // Clears any earlier error, so the check below reflects alGenSources alone.
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) break;  // the device has fewer voices
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    // With no rolloff, OpenAL does not weaken sound by distance; loudness comes from the planned
    // gain, and position gives direction.
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    slots_.push_back({s, nullptr, {}, false});
  }
}

OpenAlAudio::~OpenAlAudio() {
  if (!hasDevice()) return;
  // Sources let go of their buffers first, because a buffer still attached cannot be deleted. AL
  // objects go while the context is current, then the context, then the device.
  stopAll();
  for (Slot& s : slots_) alDeleteSources(1, &s.source);
  for (auto& [name, b] : buffers_) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(device_->context);
  alcCloseDevice(device_->device);
}

bool OpenAlAudio::hasDevice() const {
  return device_->device != nullptr;
}

std::string OpenAlAudio::deviceName() const {
  if (!hasDevice()) return {};
  const ALCchar* n = alcGetString(device_->device, ALC_DEVICE_SPECIFIER);
  return n ? n : "";
}

unsigned OpenAlAudio::bufferFor(const std::string& name, const SoundClip& clip) {
  if (auto it = buffers_.find(name); it != buffers_.end()) return it->second;
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, AL_FORMAT_MONO16, clip.samples.data(),
               static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
  buffers_[name] = b;
  return b;
}

void OpenAlAudio::stopAll() {
  for (Slot& s : slots_) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    s = Slot{s.source, nullptr, {}, false};
  }
}

void OpenAlAudio::beforeSceneUnload(Engine&) {
  // The tracker is cleared even without a device; the slots follow so that none keeps an owner
  // from the old scene.
  tracker_.clear();
  if (hasDevice()) stopAll();
}

void OpenAlAudio::draw(Engine& engine) {
  if (!hasDevice()) return;
  SoundLibrary& library = SoundLibrary::of(engine);
  const auto& plan =
      tracker_.update(engine.world(), library, engine.time().unscaledDeltaTime(), slots_.size());

  // Acts only when the flag changes. The plan above is still updated during a pause, but no slot
  // is started or altered.
  if (AudioListener::paused != paused_) {
    paused_ = AudioListener::paused;
    for (Slot& s : slots_)
      if (s.used) paused_ ? alSourcePause(s.source) : alSourcePlay(s.source);
  }
  if (paused_) return;

  // Free the voices of sources no longer heard, or restarted.
  for (Slot& s : slots_) {
    if (!s.used) continue;
    auto it = std::find_if(plan.begin(), plan.end(),
                           [&](const VoicePlan& v) { return v.source == s.owner; });
    // Freeing comes before assignment so that a slot released here can serve a new voice in the
    // same frame. A restarted source is released too, and then starts again below.
    if (it == plan.end() || it->restarted || it->source->clip != s.clip) {
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      s = Slot{s.source, nullptr, {}, false};
    }
  }
  for (const VoicePlan& v : plan) {
    auto slot = std::find_if(slots_.begin(), slots_.end(),
                             [&](const Slot& s) { return s.used && s.owner == v.source; });
    if (slot == slots_.end()) {
      slot = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.used; });
      if (slot == slots_.end()) break;
      slot->used = true;
      slot->owner = v.source;
      slot->clip = v.source->clip;
      alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(bufferFor(v.source->clip, *v.clip)));
      alSourcei(slot->source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
      // Playback begins at the planned position, which need not be the start of the clip.
      alSourcef(slot->source, AL_SEC_OFFSET, static_cast<ALfloat>(v.position));
      alSourcePlay(slot->source);
    }
    alSourcei(slot->source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    alSourcef(slot->source, AL_GAIN, v.gain);
    // OpenAL expects a pitch above zero, so 0 or a negative value is sent as 0.01.
    alSourcef(slot->source, AL_PITCH, std::clamp(v.pitch, 0.01f, 10.0f));
    // The game's z points ahead; OpenAL's listener looks along -z.
    alSource3f(slot->source, AL_POSITION, v.relative.x, v.relative.y, -v.relative.z);
  }
}

}  // namespace platform
