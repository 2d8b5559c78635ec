#include "run.hpp"

#include "check.hpp"
#include "platform.hpp"

#include <stdio.h>
#include <time.h>

namespace quorvel {

namespace {

// Standard output is in text mode, so on Windows the C runtime writes each
// "\n" as "\r\n". A closed or full stdout must not change the verdict, and
// there is nowhere else to report the failure to.
int finish(const output_text& out, check_result verdict) {
    static_cast<void>(fwrite(out.data(), 1, out.size(), stdout));
    static_cast<void>(fflush(stdout));
    return static_cast<int>(verdict);
}

} // namespace

int run(int argc, const char* const* argv) {
    platform::prepare_output();

    tm now{};
    const bool have_now = platform::read_local_time(now);

    output_text out;
    const check_result verdict = check_window(argc, argv, have_now ? &now : nullptr, out);
    return finish(out, verdict);
}

int run_rejected() {
    platform::prepare_output();
    output_text out;
    const check_result verdict = reject(out);
    return finish(out, verdict);
}

} // namespace quorvel
