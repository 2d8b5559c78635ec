/*
 * Reads the local time once, hands it (null when unreadable) with the arguments to check_window,
 * writes the collected text and exits with the verdict.
 */
#include "check.hpp"
#include "platform.hpp"

#include <time.h>

int main(int argc, char* argv[]) {
    quorvel::platform::prepare_output();

    tm now{};
    const bool have_now = quorvel::platform::read_local_time(now);

    quorvel::output_text out;
    const quorvel::check_result verdict =
        quorvel::check_window(argc, argv, have_now ? &now : nullptr, out);

    quorvel::platform::write_stdout(out.data(), out.size());
    return static_cast<int>(verdict);
}
