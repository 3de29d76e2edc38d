#pragma once
// `kestrova`, the game program: its command line and exit statuses (0 done, 1 no display to
// play on, 2 bad options or content).

namespace game {
int main(int argc, char** argv);
}  // namespace game
