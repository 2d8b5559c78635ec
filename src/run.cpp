#include "run.hpp"

#include "check.hpp"
#include "platform.hpp"

#include <time.h>

namespace quorvel {

int run(int argc, const char* const* argv) {
    platform::prepare_output();

    tm now{};
    const bool have_now = platform::read_local_time(now);

    output_text out;
    const check_result verdict = check_window(argc, argv, have_now ? &now : nullptr, out);

    platform::write_stdout(out.data(), out.size());
    return static_cast<int>(verdict);
}

} // namespace quorvel
