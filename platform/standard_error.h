#pragma once

// Lines for the person at the terminal, on standard error. Standard output
// is the program's product and never carries them; a plain run tells
// nothing at all.
//
// Each line goes out as "rycheck: ", the line and a line end. Standard
// output's pending bytes go out before it, so that where both streams reach
// one terminal or one file (`2>&1`) they come in the order they were made;
// there, too, a line end comes first when the output's last line is open
// (its messages end in a tab, not a line end), so that the line stands on
// one of its own and the shell's prompt after it. Nothing is allocated: a
// line is told with no memory left, too. A line that cannot be told (its
// reader has gone) is lost, and changes nothing else: no SIGPIPE, no status.

#include <initializer_list>
#include <string_view>

namespace rycheck {

// Tells `pattern`, each "{}" in it replaced by the next of `values`. A
// control character in a value (a folder's name may hold any byte) is shown
// as an escape such as \x1b, so that nothing told can drive the terminal.
void tellUser(std::string_view pattern, std::initializer_list<std::string_view> values = {});

// Whether standard error reaches the same terminal or file as standard
// output, so that what standard output showed the user has seen already.
[[nodiscard]] bool errorsShareTheOutput();

// Whether standard error is a terminal (on Windows, the console).
[[nodiscard]] bool errorsGoToATerminal();

// Where standard error shares standard output and its last line is open,
// ends that line: after a message the user has seen already, the shell's
// prompt then comes on a line of its own.
void endTheOutputsOpenLine();

// Tells why standard output could not be written, if a write failed: not for
// a reader that has gone (EPIPE, which SIGPIPE ends the program for unless
// it is ignored), which command-line tools pass over in silence.
void tellAnyWriteError();

}  // namespace rycheck
