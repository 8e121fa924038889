#pragma once

// The report, the word listing and the loaders' messages go to standard output
// through here, gathered into large writes: a call to the system per short
// line would cost more than the work behind it. (The key wait writes its
// prompt to the terminal itself, after flushOutput.)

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

// Hands everything added so far to the system and flushes standard output.
// Tells whether all of it got out (false on a full disk or a closed file, for
// instance).
bool flushOutput();
