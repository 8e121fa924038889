#pragma once

// The one way the tests read what a program writes to a pipe or a
// terminal (POSIX): piece by piece as it comes, under a time limit, and
// never more than kLargestOutput bytes, so that a program that hangs or
// writes without end fails its test instead of holding it up or filling
// the memory.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// When a read stops, at the latest: after `quietMilliseconds` in which
// nothing came (none, when negative), and at `deadline`. A quiet time of a
// second or more is a limit, not a measure: under an emulator it is four
// times as long.
struct ReadLimits {
    int quietMilliseconds = -1;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// Why a read stopped.
enum class ReadEnd { kEnough, kEnded, kQuiet, kDeadline, kFull };

// Appends what `from` delivers to `into` until `enough(into)` holds (checked
// before the first read too; never, when it is empty), `from` ends, a limit
// of `limits` is reached, or `into` holds kLargestOutput bytes.
ReadEnd readFrom(int from, std::string& into, const ReadLimits& limits,
                 const std::function<bool(std::string_view)>& enough = {});

// A pipe a test reads what a program writes into, its write end
// non-blocking when asked for. The test hands the write end to the program
// and then lets go of its own copy, so that the pipe ends with the program;
// both ends are closed when the pipe goes, on any path out of the test.
struct TestPipe {
    explicit TestPipe(bool nonBlockingWriter = false);
    ~TestPipe();
    TestPipe(const TestPipe&) = delete;
    TestPipe& operator=(const TestPipe&) = delete;

    int reader() const { return ends[0]; }
    int writer() const { return ends[1]; }  // -1 once let go of
    void letGoOfTheWriter();

private:
    int ends[2] = {-1, -1};
};
