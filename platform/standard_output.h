#pragma once

// All of the program's output goes to standard output through here, in large
// writes: a call per short line would cost more than the work behind it.

#include <string>
#include <string_view>

// Writes `bytes` to standard output. A failed write is not reported here: the
// run checks once, at its end, that everything reached its destination.
void writeStandardOutput(std::string_view bytes);

// Writes and empties `pending` once it has grown to a large chunk, so that a
// caller can build its output line by line at the cost of an append.
void writeWhenFull(std::string& pending);

// Flushes standard output and tells whether everything written so far got out
// (false on a full disk or a closed file, for instance).
bool standardOutputIsIntact();
