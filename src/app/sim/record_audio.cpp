/*
 * Runs a race with a software mixer attached and keeps the part of the mix that follows the
 * hand-over to the riders. Set-up runs in a fixed order: options, sounds and mixer, scenes,
 * instruction panel, the wait for the standings, then the autopilot; only after that does the
 * recording loop sample the bike once a frame. The command wrapper turns a std::exception from any
 * of this into a message and exit code 2.
 */
#include "app/sim/record_audio.h"

#include <ostream>
#include <stdexcept>

#include "app/sim/autopilot.h"
#include "app/sim/race_scene.h"
#include "app/sim/scratch_dir.h"
#include "bike/BikeControl.h"
#include "content/sound_recipes.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/software_mixer.h"
#include "platform/audio/wav_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "race/GameManager.h"
#include "race/Instruction.h"
#include "standings/PositionManager.h"

namespace sim {

RecordAudioResult recordRaceAudio(const RecordAudioOptions& options) {
  if (options.level < 1 || options.level > 10)
    throw std::runtime_error("--level is a level from 1 to 10");
  // The negated test also turns away NaN, which fails both comparisons; 0 itself is refused.
  if (!(options.seconds > 0 && options.seconds <= 600))
    throw std::runtime_error("--seconds is a length from 0 to 600");
  if (!(options.pace >= 0 && options.pace <= 1))
    throw std::runtime_error("--pace is a number from 0 to 1");
  ScratchDir data(options.dataDir);
  platform::Engine engine(platform::EngineOptions{options.seed, data.path()});
  RecordAudioResult result;
  const auto sounds = content::loadSounds(engine, options.contentRoot);
  result.clips = sounds.clips;
  result.synthesisSeconds = sounds.seconds;
  auto& mixer = engine.addModule(std::make_unique<platform::SoftwareMixer>());
  // The pause is process-wide: a run starts with sound on (the race applies the stored setting).
  platform::AudioListener::setPaused(false);
  result.sampleRate = mixer.sampleRate();

  const int gameplay = prepareRace(engine, options.contentRoot, options.level);
  engine.scenes().loadScene(0);
  engine.frame();
  engine.scenes().loadScene(gameplay);
  engine.frame();
  const double loadedAt = engine.time().time();
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* bike = gm ? gm->PlayerBike.get() : nullptr;
  if (!bike) throw std::runtime_error("the race has no player bike");

  // As in a race: the instruction panel is read for a second, then the intro runs.
  engine.runFrames(60);
  Instruction* panel = engine.world().findObjectOfType<Instruction>();
  if (!panel) throw std::runtime_error("the race has no instruction panel to start it from");
  panel->Ok();
  // The standings component becoming enabled is taken as the hand-over. The wait gives up 120 game
  // seconds after the load and recording starts anyway; without the component there is no wait.
  auto* standings = bike->getComponent<PositionManager>();
  while (standings && !standings->enabled() && engine.time().time() - loadedAt < 120)
    engine.frame();
  bike->addComponent<Autopilot>().pace = options.pace;

  // The mixer has been collecting since the scenes were loaded, so this index marks where the
  // recording begins.
  const size_t first = mixer.samples().size();
  // The loop below stops at the requested game time or after 240 frames per requested second,
  // whichever comes first: 20 s allows at most 4800 frames.
  const double start = engine.time().time();
  auto* control = bike->getComponent<BikeControl>();
  // Game time stands still behind an end panel; real time bounds the run as well.
  for (int frames = 0; engine.time().time() - start < options.seconds &&
                       frames < static_cast<int>(options.seconds * 60 * 4);
       ++frames) {
    engine.frame();
    EngineFrame f;
    // Samples are interleaved in pairs, so at 44100 Hz 88200 new values make 1 s.
    f.time = static_cast<double>(mixer.samples().size() - first) / 2 / mixer.sampleRate();
    if (control) {
      f.motorRPM = control->motorRPM;
      f.pitch = control->Pitch;
      f.gear = control->currentGear;
      f.speed = control->speed;
    }
    result.engine.push_back(f);
  }
  result.samples.assign(mixer.samples().begin() + static_cast<std::ptrdiff_t>(first),
                        mixer.samples().end());
  if (!options.out.empty()) platform::writeWav(options.out, {result.sampleRate, 2, result.samples});
  return result;
}

int recordAudioCommand(const RecordAudioOptions& options, std::ostream& out, std::ostream& err) {
  try {
    const RecordAudioResult r = recordRaceAudio(options);
    out << "wrote " << options.out.string() << ": "
        << static_cast<double>(r.samples.size()) / 2 / r.sampleRate << " s of level "
        << options.level << " (" << r.clips << " clips synthesised in "
        << static_cast<int>(r.synthesisSeconds * 1000) << " ms)\n";
    return 0;
  } catch (const std::exception& e) {
    err << "kestrova-sim: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace sim
