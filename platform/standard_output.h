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
// full disk, an I/O error, a reader that has gone where no SIGPIPE ends the
// program), nothing more is written.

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

// Hands `bytes` to the system at once, past the buffer above: the key
// wait's prompt and the out-of-memory message go out this way, after what is
// pending. Only write and poll are called, so it is safe in a signal handler
// and needs no memory. Writes nothing once a write has failed.
void writeImmediately(std::string_view bytes);

}  // namespace rycheck
