#pragma once

// Everything the program prints goes to standard output through here. The
// report, the word listing and the loaders' messages are gathered into chunks
// of 64 KiB, each handed to the system in one write: a call per short line
// costs more than the work behind the line. A piece of a chunk or more (a
// long read) goes out as it is, without a copy. The key wait's prompt and the
// out-of-memory message go out through writeImmediately instead.
//
// Every write goes on after an interrupted or short write, and while the
// stream takes nothing for now (a full non-blocking pipe or terminal) it
// waits until it does, so nothing is lost. Once a write fails for real (a
// full disk, an I/O error), nothing more is written.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rycheck {

// Adds `bytes` to the output; it is handed to the system in large chunks.
// A failed write is not reported here: the run checks, at its end, that
// everything reached its destination.
void writeOutput(std::string_view bytes);

// Adds the pieces one after the other, as one writeOutput each would.
void writeOutput(std::initializer_list<std::string_view> pieces);

// Adds each of `lines` followed by a line end to the output.
void writeLines(const std::vector<std::string>& lines);

// Hands everything added so far to the system, so that a reader has it now:
// before the program waits for more input, or ends. A failed write is
// remembered for flushOutput.
void handOverOutput();

// As handOverOutput, then tells whether all of the run's output so far got
// out (false on a full disk or an I/O error, for instance), however long ago
// a write failed.
[[nodiscard]] bool flushOutput();

// The system's error number of the write that failed, 0 while none has.
[[nodiscard]] int outputErrorNumber();

// Whether the last byte that reached standard output ends no line (a
// message ends in a tab), or standard error, which shares its terminal or
// file, left a line of its own cut there: a line of standard error then
// needs a line end first.
[[nodiscard]] bool outputLineLeftOpen();

// Standard error, which shares the terminal or file, has ended that line.
void noteTheLineEnded();

// Standard error, which shares the terminal or file, got only the start of
// a line out there (a full non-blocking pipe took no more): the output's
// next write starts with the line end that line lacks, so that the
// output's bytes do not run on from it.
void noteTheErrorsLineLeftOpen();

// What a write does while a non-blocking stream takes nothing for now (a
// full pipe or terminal, O_NONBLOCK left on by another program).
enum class WhenFull {
    kWait,    // waits until it takes more: standard output loses nothing
    kGiveUp,  // gives up at once: a line for the user never holds the run up
};

// The program's one write loop, for standard output and standard error
// alike (`stream` 1 or 2): goes on after an interrupted or short write, and
// while a non-blocking stream takes nothing for now it waits until it takes
// more, or gives up with EAGAIN (WhenFull::kGiveUp). Returns 0 once every
// byte got out, else the system's error number; `bytes` is left holding what
// did not get out. Only write and poll are called: safe in a signal handler,
// and it allocates nothing.
[[nodiscard]] int writeAll(int stream, std::string_view& bytes, WhenFull whenFull);

// Hands `bytes` to the system at once, past the buffer above, in a way that
// is safe in a signal handler and with no memory left: the key wait's prompt
// and the out-of-memory message go out this way, after what is pending.
// Gives up silently on an error, and writes nothing once a write has failed.
void writeImmediately(std::string_view bytes);

}  // namespace rycheck
