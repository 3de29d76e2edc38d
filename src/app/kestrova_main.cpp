/*
 * Hands the command line to game::main and returns its result as the exit status.
 */
#include "app/game/game_app.h"

int main(int argc, char** argv) {
  return game::main(argc, argv);
}
