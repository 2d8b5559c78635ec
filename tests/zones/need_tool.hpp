#pragma once

// What a test needs from the machine (a zone database, zdump, python3):
// where it is missing the test is skipped, but in the strict setting
// (QUORVEL_STRICT=1, which the project's CI sets), it fails with the
// tool's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quorvel::oracle {

inline bool strict() {
    const char* setting = std::getenv("QUORVEL_STRICT");
    return setting != nullptr && std::string(setting) == "1";
}

} // namespace quorvel::oracle

#define NEED(condition, what)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (quorvel::oracle::strict())                                                         \
                FAIL() << (what) << " (QUORVEL_STRICT=1: every tool must be there)";               \
            GTEST_SKIP() << (what);                                                                \
        }                                                                                          \
    } while (false)
