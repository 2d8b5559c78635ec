#pragma once

namespace quorvel {

// The whole process behind the entry point: reads the clock, checks the
// UTF-8 arguments argv[1..argc-1], writes the report or the usage block to
// standard output and returns the exit status.
int run(int argc, const char* const* argv);

// The process for arguments that could not be read at all: writes the usage
// block and returns the failed status, as run does for any bad argument.
int run_rejected();

} // namespace quorvel
