#include "platform/standard_error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/standard_output.h"
#include "platform/text_file.h"
#include "texts/program_texts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#endif

namespace rycheck {

namespace {

constexpr int kStandardError = 2;

// A line is gathered here and written whole, or in pieces of this size
// when it is longer: one write keeps it whole where others write too, and
// a pipe takes up to this much at once (PIPE_BUF on Linux) or nothing.
std::array<char, 4096> line;
std::size_t lineUsed = 0;

// What became of the line being told: how many of its bytes got out, and
// whether standard error refused the rest, which is then dropped.
std::size_t lineBytesOut = 0;
bool lineRefused = false;

// Whether standard error shares standard output's terminal or file; whether
// the line being told starts with a line end, 0 or 1 byte; and whether that
// ends the open line of the stream the two share.
bool sharesTheOutput = false;
std::size_t lineEndFirst = 0;
bool endsTheOutputsLine = false;

// Whether the last line told got out in part only, where standard error
// goes alone: the next starts with a line end. In a stream shared with the
// output, standard output keeps that line open instead (its next write, or
// the next line told, ends it).
bool lastLineCut = false;

#ifdef _WIN32

// The console takes text in UTF-16: each line end as CR LF, as text mode
// writes it, so at most two units for each byte of a piece.
std::array<wchar_t, 2 * line.size()> wideLine;

bool errorsOnTheConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// How many bytes at the end of `bytes`, well-formed UTF-8 but for its end,
// start a character that the next piece finishes.
std::size_t unfinishedCharacter(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xc0U) != 0x80U) {
            const std::size_t length = byte < 0xe0U ? 2 : byte < 0xf0U ? 3 : 4;
            return byte >= 0xc0U && length > back ? back : 0;
        }
    }
    return 0;
}

// Writes `bytes`, whole characters of well-formed UTF-8, to the console
// through its wide API, so that each character shows as it is whatever the
// console's code page. Returns 0, or the system's error number.
int writeToTheConsole(std::string_view& bytes) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = lead < 0x80U ? 1 : lead < 0xe0U ? 2 : lead < 0xf0U ? 3 : 4;
        char32_t character = length == 1 ? lead : lead & (0x7fU >> length);
        for (std::size_t i = 1; i < length && at + i < bytes.size(); ++i) {
            character = character << 6U | (static_cast<unsigned char>(bytes[at + i]) & 0x3fU);
        }
        at += length;
        if (character == U'\n') {
            wideLine[units++] = L'\r';
        }
        if (character >= 0x10000U) {
            character -= 0x10000U;
            wideLine[units++] = static_cast<wchar_t>(0xd800U + (character >> 10U));
            character = 0xdc00U + (character & 0x3ffU);
        }
        wideLine[units++] = static_cast<wchar_t>(character);
    }
    DWORD written = 0;
    if (WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wideLine.data(), static_cast<DWORD>(units),
                      &written, nullptr) == 0) {
        return EIO;
    }
    bytes = {};
    return 0;
}

#endif

#ifndef _WIN32

// Whether standard error is the terminal of a job in the background that
// the terminal stops when it writes (stty tostop): SIGTTOU would stop the
// program at the write until the shell brought it to the front. Not where
// the job may write all the same, SIGTTOU ignored or blocked (`mask`).
bool terminalStopsTheWrite(const sigset_t& mask) {
    if (isatty(kStandardError) == 0 || sigismember(&mask, SIGTTOU) == 1) {
        return false;
    }
    struct sigaction action = {};
    termios settings = {};
    const pid_t front = tcgetpgrp(kStandardError);
    return front > 0 && front != getpgrp() && sigaction(SIGTTOU, nullptr, &action) == 0 &&
           action.sa_handler != SIG_IGN && tcgetattr(kStandardError, &settings) == 0 &&
           (settings.c_lflag & static_cast<tcflag_t>(TOSTOP)) != 0;
}

#endif

// A line for the user must not change how the run ends: where standard
// error is a pipe whose reader has gone, the write would raise SIGPIPE and
// end the program by it. So SIGPIPE is held back for the write, and one that
// the write raised is taken away again; one that came from elsewhere stays.
// Nor may it hold the run up: a stream that takes nothing for now gets
// nothing more, and nor does a terminal that would stop the program for the
// write, in the background under stty tostop; SIGTTOU is held back too, so
// that a job sent to the background just before the write is not stopped
// by it either. Returns 0, or the system's error number; `bytes` keeps what
// did not get out.
int writeWithoutSigpipe(std::string_view& bytes) {
#ifdef _WIN32
    if (errorsOnTheConsole()) {
        return writeToTheConsole(bytes);
    }
    return writeAll(kStandardError, bytes, WhenFull::kGiveUp);
#else
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t heldBack = pipeSignal;
    sigaddset(&heldBack, SIGTTOU);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &heldBack, &before);
    if (terminalStopsTheWrite(before)) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return EAGAIN;
    }
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    const int error = writeAll(kStandardError, bytes, WhenFull::kGiveUp);
    sigpending(&pending);
    if (!alreadyPending && sigismember(&pending, SIGPIPE) == 1) {
        const timespec now = {0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return error;
#endif
}

// Writes what is gathered, unless standard error has refused part of the
// line already: a line that cannot be told is lost, there is nowhere else
// to tell it.
void writeGathered() {
    std::string_view bytes(line.data(), lineUsed);
    std::size_t kept = 0;
#ifdef _WIN32
    if (errorsOnTheConsole()) {
        kept = unfinishedCharacter(bytes);
        bytes.remove_suffix(kept);
    }
#endif
    if (!lineRefused && !bytes.empty()) {
        const std::size_t gathered = bytes.size();
        lineRefused = writeWithoutSigpipe(bytes) != 0;
        lineBytesOut += gathered - bytes.size();
    }
    std::memmove(line.data(), line.data() + lineUsed - kept, kept);
    lineUsed = kept;
}

void put(char c) {
    if (lineUsed == line.size()) {
        writeGathered();
    }
    line[lineUsed++] = c;
}

void putText(std::string_view text) {
    for (const char c : text) {
        put(c);
    }
}

void putByteEscape(unsigned char byte) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    putText("\\x");
    put(kHexDigits[byte >> 4U]);
    put(kHexDigits[byte & 0xfU]);
}

// The bytes of a value, its pieces one after the other.
class ValueBytes {
public:
    explicit ValueBytes(const ToldValue& value) : pieces_(value.pieces) {}

    // The byte `ahead` places on, or -1 past the value's end.
    [[nodiscard]] int at(std::size_t ahead) const {
        std::size_t piece = piece_;
        std::size_t offset = offset_ + ahead;
        while (piece < pieces_.size() && offset >= pieces_[piece].size()) {
            offset -= pieces_[piece++].size();
        }
        return piece < pieces_.size() ? static_cast<unsigned char>(pieces_[piece][offset]) : -1;
    }

    void skip(std::size_t bytes) {
        offset_ += bytes;
        while (piece_ < pieces_.size() && offset_ >= pieces_[piece_].size()) {
            offset_ -= pieces_[piece_++].size();
        }
    }

private:
    std::array<std::string_view, 3> pieces_;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

bool inRange(int byte, int low, int high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 character `ahead` places on in
// `bytes` (Unicode's table 3-7), 0 when none starts there: a stray
// continuation byte, a byte that starts no character (C0, C1, F5 to FF), a
// character cut short, an overlong form, a surrogate or a value past
// U+10FFFF.
std::size_t characterLength(const ValueBytes& bytes, std::size_t ahead) {
    const int lead = bytes.at(ahead);
    if (inRange(lead, 0, 0x7f)) {
        return 1;
    }
    std::size_t length = 0;
    int low = 0x80;  // the range of the second byte
    int high = 0xbf;
    if (inRange(lead, 0xc2, 0xdf)) {
        length = 2;
    } else if (inRange(lead, 0xe0, 0xef)) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : low;    // no overlong form
        high = lead == 0xed ? 0x9f : high;  // no surrogate
    } else if (inRange(lead, 0xf0, 0xf4)) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : low;    // no overlong form
        high = lead == 0xf4 ? 0x8f : high;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (!inRange(bytes.at(ahead + 1), low, high)) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!inRange(bytes.at(ahead + i), 0x80, 0xbf)) {
            return 0;
        }
    }
    return length;
}

// How the character `ahead` places on is shown: its length in bytes (1 for
// a byte that starts none), and whether its bytes are escaped.
struct Shown {
    std::size_t length;
    bool escaped;
};

Shown shownAt(const ValueBytes& bytes, std::size_t ahead) {
    const int byte = bytes.at(ahead);
    const std::size_t length = characterLength(bytes, ahead);
    const bool control =
        byte < 0x20 || byte == 0x7f || (byte == 0xc2 && length == 2 && bytes.at(ahead + 1) < 0xa0);
    return {std::max<std::size_t>(length, 1), length == 0 || control};
}

bool isHexDigit(int byte) {
    return inRange(byte, '0', '9') || inRange(byte, 'a', 'f') || inRange(byte, 'A', 'F');
}

// Whether what is shown `ahead` places on would read as an escape after a
// backslash: a backslash, an escape, or x and two hex digits.
bool readsAsAnEscape(const ValueBytes& bytes, std::size_t ahead) {
    const int byte = bytes.at(ahead);
    if (byte < 0) {
        return false;
    }
    return byte == '\\' || shownAt(bytes, ahead).escaped ||
           (byte == 'x' && isHexDigit(bytes.at(ahead + 1)) && isHexDigit(bytes.at(ahead + 2)));
}

// A value as tellUser's contract quotes it.
void putQuoted(const ToldValue& value) {
    ValueBytes bytes(value);
    for (int byte = bytes.at(0); byte >= 0; byte = bytes.at(0)) {
        const Shown shown = shownAt(bytes, 0);
        if (byte == '\\') {
            putText(readsAsAnEscape(bytes, 1) ? "\\\\" : "\\");
        } else {
            for (std::size_t i = 0; i < shown.length; ++i) {
                const auto c = static_cast<unsigned char>(bytes.at(i));
                if (shown.escaped) {
                    putByteEscape(c);
                } else {
                    put(static_cast<char>(c));
                }
            }
        }
        bytes.skip(shown.length);
    }
}

// What a value shows ends with the value: its last backslash is doubled by
// what the value holds after it alone. So no text may go on after a value
// with what reads as an escape, nor hold a backslash of its own.
constexpr bool valuesEndPlainly(std::string_view pattern) {
    if (pattern.find('\\') != std::string_view::npos) {
        return false;
    }
    for (std::size_t at = pattern.find("{}"); at != std::string_view::npos;
         at = pattern.find("{}", at + 2)) {
        if (pattern.substr(at + 2).starts_with('x') || pattern.substr(at + 2).starts_with('{')) {
            return false;
        }
    }
    return true;
}

static_assert(std::all_of(texts::kTellTexts.begin(), texts::kTellTexts.end(), valuesEndPlainly),
              "a line on standard error goes on after a value with what reads as an escape "
              "(x, another value, a backslash): change the line, or putQuoted's look ahead");

// A line starts after standard output's pending bytes, with a line end
// first where the line before it was left open: standard output's, on the
// terminal or in the file the two share, or a told line cut short.
void startLine() {
    handOverOutput();
    lineUsed = 0;
    lineBytesOut = 0;
    lineRefused = false;
    sharesTheOutput = errorsShareTheOutput();
    endsTheOutputsLine = outputLineLeftOpen() && sharesTheOutput;
    lineEndFirst = endsTheOutputsLine || lastLineCut ? 1 : 0;
    if (lineEndFirst != 0) {
        put('\n');
    }
}

// Once the line's first byte got out, the line before it is ended (that
// byte is the line end, where one came first); once a byte of the line's
// own got out, a rest that was refused leaves it cut.
void finishLine() {
    writeGathered();
    if (lineBytesOut > 0) {
        lastLineCut = false;
        if (endsTheOutputsLine) {
            noteTheLineEnded();
        }
    }
    if (lineBytesOut > lineEndFirst && lineRefused) {
        if (sharesTheOutput) {
            noteTheErrorsLineLeftOpen();
        } else {
            lastLineCut = true;
        }
    }
}

#ifdef _WIN32

// A process has one console at most: two streams that are both consoles are
// the same. Two files are the same when their volume and index are.
bool sameFile(DWORD first, DWORD second) {
    const HANDLE one = GetStdHandle(first);
    const HANDLE other = GetStdHandle(second);
    DWORD mode = 0;
    if (GetConsoleMode(one, &mode) != 0 && GetConsoleMode(other, &mode) != 0) {
        return true;
    }
    BY_HANDLE_FILE_INFORMATION oneInfo = {};
    BY_HANDLE_FILE_INFORMATION otherInfo = {};
    return GetFileInformationByHandle(one, &oneInfo) != 0 &&
           GetFileInformationByHandle(other, &otherInfo) != 0 &&
           oneInfo.dwVolumeSerialNumber == otherInfo.dwVolumeSerialNumber &&
           oneInfo.nFileIndexHigh == otherInfo.nFileIndexHigh &&
           oneInfo.nFileIndexLow == otherInfo.nFileIndexLow;
}

#else

// Two streams on one terminal through different files: /dev/tty is the
// controlling terminal under another name, with an inode and a device
// number of its own. A session has one controlling terminal at most, so two
// terminals that are the controlling terminal of one session are the same.
bool sameTerminal(int one, int other) {
    if (isatty(one) == 0 || isatty(other) == 0) {
        return false;
    }
    const pid_t session = tcgetsid(one);
    return session != -1 && session == tcgetsid(other);
}

#endif

}  // namespace

ToldValue::ToldValue(const CurrentFolder& folder) : pieces{folder.path()} {}

bool errorsShareTheOutput() {
#ifdef _WIN32
    return sameFile(STD_OUTPUT_HANDLE, STD_ERROR_HANDLE);
#else
    struct stat output = {};
    struct stat errors = {};
    if (fstat(1, &output) != 0 || fstat(kStandardError, &errors) != 0) {
        return false;
    }
    if (output.st_dev == errors.st_dev && output.st_ino == errors.st_ino) {
        return true;
    }
    // The same device through two of its files.
    if (S_ISCHR(output.st_mode) && S_ISCHR(errors.st_mode) && output.st_rdev == errors.st_rdev) {
        return true;
    }
    return sameTerminal(1, kStandardError);
#endif
}

bool errorsGoToATerminal() {
#ifdef _WIN32
    return errorsOnTheConsole();
#else
    return isatty(kStandardError) == 1;
#endif
}

void endTheOutputsOpenLine() {
    startLine();
    finishLine();
}

void tellUser(std::string_view pattern, std::initializer_list<ToldValue> values) {
    startLine();
    putText(texts::kTellPrefix);
    const auto* value = values.begin();
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern.substr(at, 2) == "{}" && value != values.end()) {
            putQuoted(*value++);
            ++at;
        } else {
            put(pattern[at]);
        }
    }
    put('\n');
    finishLine();
}

void tellAnyWriteError() {
    const int error = outputErrorNumber();
    if (error != 0 && error != EPIPE) {
        tellUser(texts::kWriteError, {std::strerror(error)});
    }
}

}  // namespace rycheck
