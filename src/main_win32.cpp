#include "run.hpp"
#include "utf16.hpp"

#include <stddef.h>

namespace {

// The program name and the four arguments the core reads at most; those after
// them are ignored on every platform, so they need no conversion.
constexpr int converted_arguments = 5;

// A command line holds at most 32,767 UTF-16 units, and the C runtime's split
// never lengthens it; each unit gives at most three UTF-8 bytes. So every
// argument fits whole, however long: none is cut short into a different one.
constexpr size_t longest_command_line = 32767;
char utf8_bytes[3 * longest_command_line + converted_arguments];
const char* utf8_argv[converted_arguments + 1];

} // namespace

// The arguments come as UTF-16 (linked with -municode), not through the ANSI
// code page, whose best-fit mapping turns lookalikes such as fullwidth digits
// into ASCII. In UTF-8 they reach the core as the same bytes as on POSIX.
extern "C" int wmain(int argc, wchar_t* argv[]) {
    const int count = argc < converted_arguments ? argc : converted_arguments;
    size_t used = 0;
    for (int i = 0; i < count; ++i) {
        size_t length = 0;
        // Cannot fail for a real command line; if it did, the run is rejected.
        if (!quorvel::utf16_to_utf8(argv[i], utf8_bytes + used, sizeof utf8_bytes - used, length))
            return quorvel::run_rejected();
        utf8_argv[i] = utf8_bytes + used;
        used += length + 1;
    }
    utf8_argv[count] = nullptr;
    return quorvel::run(count, utf8_argv);
}
