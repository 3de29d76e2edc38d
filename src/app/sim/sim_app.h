#pragma once

namespace sim {
// kestrova-sim's command line: subcommands and their exit statuses.
int main(int argc, char** argv);
}  // namespace sim
