/*
 * Polls a descriptor and appends what it delivers until a stop condition holds. Each pass tests
 * the caller's condition before size and deadline, so text that satisfies it wins over an expired
 * deadline. A pipe ends only once every copy of its writer is closed, hence letting go of ours
 * before reading to the end.
 */
#include "read_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "run_program.h"
#include "test_files.h"

ReadEnd readFrom(int from, std::string& into, const ReadLimits& limits,
                 const std::function<bool(std::string_view)>& enough) {
    using Clock = std::chrono::steady_clock;
    const int quiet = limits.quietMilliseconds >= 1000 && runsThroughEmulator()
                          ? 4 * limits.quietMilliseconds
                          : limits.quietMilliseconds;
    std::array<char, std::size_t{1} << 16> chunk{};
    for (;;) {
        if (enough && enough(into)) {
            return ReadEnd::kEnough;
        }
        if (into.size() >= kLargestOutput) {
            return ReadEnd::kFull;
        }
        const Clock::time_point now = Clock::now();
        if (now >= limits.deadline) {
            return ReadEnd::kDeadline;
        }
        // Until the deadline, or the end of the quiet time, whichever comes first.
        const auto untilDeadline =
            std::chrono::duration_cast<std::chrono::milliseconds>(limits.deadline - now).count() +
            1;
        // The added 1 offsets truncation: with 0.4 ms left poll waits 1 ms instead of spinning on
        // 0. The cap keeps an unlimited deadline within int.
        const int wait = static_cast<int>(quiet < 0 ? std::min<long long>(untilDeadline, 1 << 30)
                                                    : std::min<long long>(untilDeadline, quiet));
        pollfd ready = {from, POLLIN, 0};
        const int polled = poll(&ready, 1, wait);
        // With quiet 1000 and 300 ms left, wait is about 301, so this timeout is the deadline's.
        if (polled == 0 && quiet >= 0 && wait == quiet) {
            return ReadEnd::kQuiet;
        }
        if (polled <= 0) {
            continue;  // the deadline, checked above, or a signal
        }
        const ssize_t got = read(from, chunk.data(), chunk.size());
        // Errors count as the end too: Linux fails a terminal's read with EIO once its other side
        // closes.
        if (got <= 0) {
            return ReadEnd::kEnded;
        }
        into.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

TestPipe::TestPipe(bool nonBlockingWriter) {
    if (pipe(ends) == 0 && nonBlockingWriter) {
        fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    }
}

TestPipe::~TestPipe() {
    for (const int end : ends) {
        if (end >= 0) {
            close(end);
        }
    }
}

void TestPipe::letGoOfTheWriter() {
    if (ends[1] >= 0) {
        close(ends[1]);
        // Keeps the destructor from closing a reused descriptor number.
        ends[1] = -1;
    }
}
