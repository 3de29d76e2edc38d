/*
 * Passes the arguments to sim::main, whose result becomes the exit status.
 */
#include "app/sim/sim_app.h"

int main(int argc, char** argv) {
  return sim::main(argc, argv);
}
