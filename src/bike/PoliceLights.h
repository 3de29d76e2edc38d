#pragma once
// A police bike's flashing lights and siren. The lights run a twelve-step pattern, `time` steps a
// second: red, off, red, off, blue, off, blue, off, then dark for four steps. Switched off
// (`activeLight` false), every light goes out and the siren is muted, with a fresh clip chosen
// for when it comes back. The clip choice uses its own random generator, never the game's.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
class AudioSource;
class Light;
}  // namespace platform

class PoliceLights : public platform::Component {
  KESTROVA_COMPONENT(PoliceLights)
 public:
  static void reflect(platform::TypeBuilder<PoliceLights>& t);

  bool activeLight = true;
  float time = 20;
  platform::Handle<platform::AudioSource> policeAudioSource;
  std::vector<std::string> policeAudioClips;
  std::vector<platform::Handle<platform::Light>> RedLights;
  std::vector<platform::Handle<platform::Light>> BlueLights;
  float timer = 0;
  int lightNum = 0;

  void onStarted() override;
  void onFrame() override;

 private:
  std::string randomClip();
  uint32_t noise_ = 0x2545f491u;
};
