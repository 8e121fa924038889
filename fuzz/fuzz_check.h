#pragma once

#include <cstdlib>

// A fuzz target's assertion: a failed one aborts, which libFuzzer reports as
// a crash and keeps the input that caused it.
inline void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}
