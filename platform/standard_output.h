#pragma once

// The report, the word listing and the loaders' messages go to standard output
// through here, gathered into chunks of 64 KiB that are handed to stdio in one
// fwrite each: an fwrite per short line, though stdio groups their bytes,
// costs more in calls than the work behind the line. (The key wait's prompt
// and the out-of-memory message go out through writeImmediately instead.)

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Adds `bytes` to the output; it is handed to the system in large chunks.
// A failed write is not reported here: the run checks, at its end, that
// everything reached its destination.
void writeOutput(std::string_view bytes);

// Adds the pieces one after the other, as one writeOutput each would.
void writeOutput(std::initializer_list<std::string_view> pieces);

// Adds each of `lines` followed by a line end to the output.
void writeLines(const std::vector<std::string>& lines);

// Hands everything added so far to the system and flushes standard output,
// so that a reader has it now: before the program waits for more input, or
// ends. A failed write is remembered (stdio's error flag) for flushOutput.
void handOverOutput();

// As handOverOutput, then tells whether all of the run's output so far got
// out (false on a full disk, a closed file or a full non-blocking pipe, for
// instance), however long ago a write failed.
[[nodiscard]] bool flushOutput();

// Hands `bytes` to the system at once, past the buffer above and past stdio,
// so that it is safe in a signal handler and with no memory left: the key
// wait's prompt and the out-of-memory message go out this way, after a
// flushOutput. Goes on after an interrupted or short write and waits while a
// non-blocking stream is full; gives up silently on any other error.
void writeImmediately(std::string_view bytes);
