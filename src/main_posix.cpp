#include "run.hpp"

// POSIX hands the arguments over as bytes, which are UTF-8 where it matters.
int main(int argc, char* argv[]) {
    return quorvel::run(argc, argv);
}
