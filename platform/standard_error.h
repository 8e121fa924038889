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
// one of its own and the shell's prompt after it.
//
// A line is best effort and changes nothing else the run does. Nothing is
// allocated: a line is told with no memory left, too. It goes out in one
// write when it is 4096 bytes or shorter, else in pieces of that size. What
// standard error does not take at once is dropped, never waited for: a
// reader that has gone (no SIGPIPE, no status), a full non-blocking pipe or
// terminal, a failed write. A line cut that way after its first bytes got
// out leaves its reader an unended line; the next line told starts with a
// line end, so that it stands on its own, and so does standard output's
// next write where the two share the stream, should it come first.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rycheck {

class CurrentFolder;

// A value for a line: a text, the current folder's path, or a path in the
// pieces that make it (its folder, a separator, its name), told one after
// the other as one value so that no memory is needed to join them.
struct ToldValue {
    std::array<std::string_view, 3> pieces;

    // A text converts to a value implicitly, as to a std::string_view.
    ToldValue(std::string_view text) : pieces{text} {}
    ToldValue(const std::string& text) : pieces{std::string_view(text)} {}
    ToldValue(const char* text) : pieces{std::string_view(text)} {}
    ToldValue(const CurrentFolder& folder);
    ToldValue(const std::array<std::string_view, 3>& parts) : pieces(parts) {}
};

// Tells `pattern`, each "{}" in it replaced by the next of `values`. A value
// comes from outside (a folder's name may hold any byte but "/" and NUL), so
// it is quoted. A byte below the space, DEL, a character U+0080 to U+009F
// (the C1 controls, bytes C2 80 to C2 9F in UTF-8) and every byte that is
// not part of a well-formed UTF-8 character are shown as \x and two
// lowercase hex digits, one escape per byte. A backslash is shown doubled
// where what follows it would otherwise read as an escape (a backslash, an
// escape, or x and two hex digits), else as it is, so that a Windows path
// reads as the system gives it. Every other character, such as é or 日本,
// stays as it is. So nothing told can drive a terminal, the line is always
// well-formed UTF-8, and the value's bytes can be read back from it
// unambiguously: "\\" is a backslash, "\x" and two hex digits a byte, any
// other backslash itself.
void tellUser(std::string_view pattern, std::initializer_list<ToldValue> values = {});

// Whether standard error reaches the same terminal or file as standard
// output, so that what standard output showed the user has seen already. A
// terminal is known by the terminal, not by its name: standard error opened
// as /dev/tty on standard output's terminal shares it.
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
