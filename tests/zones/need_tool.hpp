#pragma once

// What a test needs from the machine (a zone database, zdump, python3):
// where it is missing the test is skipped, but under CI, which installs
// everything, it fails with the tool's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quorvel::oracle {

inline bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

} // namespace quorvel::oracle

#define NEED(condition, what)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (quorvel::oracle::in_ci())                                                          \
                FAIL() << (what) << " (CI=true: every tool must be there)";                        \
            GTEST_SKIP() << (what);                                                                \
        }                                                                                          \
    } while (false)
