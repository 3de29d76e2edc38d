#pragma once
// What `kestrova` was asked to do: play in a window, take a screenshot of a race, or measure
// frame times. The last two run offscreen with the autopilot riding.

#include <cstdint>
#include <filesystem>
#include <string>

namespace game {

enum class GameMode { Play, Screenshot, BenchFrames };

struct GameOptions {
  GameMode mode = GameMode::Play;
  std::filesystem::path contentRoot;
  // Empty: the player's data folder when playing, a scratch folder for screenshots and benches.
  std::filesystem::path dataDir;
  // 0: the build list from scene 0; otherwise straight into a race of that level.
  int level = 0;
  uint64_t seed = 1;
  bool fullscreen = false;
  // 0: remembered (playing) or 1280x720.
  int width = 0;
  int height = 0;
  std::filesystem::path screenshot;
  double at = 30;         // game seconds after the race scene is loaded
  double startDelay = 0;  // game seconds the player waits on the grid once the race is on
  int view = 0;           // camera view, as pressing the camera button that many times
  int follow = 0;         // not 0: the screenshot watches computer rider N, not the player
  // Not empty: the screenshot's own camera on the bike (the player's, or --follow's rider) from
  // this side (watchAngleNames()); with --follow alone, "behind".
  std::string watch;
  // Not empty: the screenshot race writes its riders' crashes, sparks, dust and skid marks here.
  std::filesystem::path trace;
  // Not empty: the screenshot is of this menu panel (menuPanels()), not of a race.
  std::string menu;
  double seconds = 60;
  bool json = false;
};

}  // namespace game
