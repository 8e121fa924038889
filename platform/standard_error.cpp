#include "platform/standard_error.h"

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

#include <csignal>
#include <ctime>
#endif

namespace rycheck {

namespace {

constexpr int kStandardError = 2;

// A line is gathered here and written whole, or in pieces of this size
// when it is longer: one write keeps it whole where others write too.
std::array<char, 1024> line;
std::size_t lineUsed = 0;

// A line for the user must not change how the run ends: where standard
// error is a pipe whose reader has gone, the write would raise SIGPIPE and
// end the program by it. So SIGPIPE is held back for the write, and one that
// the write raised is taken away again; one that came from elsewhere stays.
void writeWithoutSigpipe(std::string_view bytes) {
#ifdef _WIN32
    [[maybe_unused]] const int ignored = writeAll(kStandardError, bytes);
#else
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &pipeSignal, &before);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    // A line that cannot be told is lost: there is nowhere else to tell it.
    [[maybe_unused]] const int ignored = writeAll(kStandardError, bytes);
    sigpending(&pending);
    if (!alreadyPending && sigismember(&pending, SIGPIPE) == 1) {
        const timespec now = {0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
#endif
}

void writeLine() {
    writeWithoutSigpipe({line.data(), lineUsed});
    lineUsed = 0;
}

void put(char c) {
    if (lineUsed == line.size()) {
        writeLine();
    }
    line[lineUsed++] = c;
}

void putText(std::string_view text) {
    for (const char c : text) {
        put(c);
    }
}

// Bytes below the space and DEL, escaped; every other byte as it is, so
// that a name in UTF-8 reads as it is.
void putEscaped(std::string_view value) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            put(c);
        } else {
            putText("\\x");
            put(kHexDigits[byte >> 4U]);
            put(kHexDigits[byte & 0xfU]);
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

#endif

}  // namespace

ToldValue::ToldValue(const CurrentFolder& folder) : pieces{folder.path()} {}

bool errorsShareTheOutput() {
#ifdef _WIN32
    return sameFile(STD_OUTPUT_HANDLE, STD_ERROR_HANDLE);
#else
    struct stat output = {};
    struct stat errors = {};
    return fstat(1, &output) == 0 && fstat(kStandardError, &errors) == 0 &&
           output.st_dev == errors.st_dev && output.st_ino == errors.st_ino;
#endif
}

void endTheOutputsOpenLine() {
    handOverOutput();
    if (outputLineLeftOpen() && errorsShareTheOutput()) {
        put('\n');
        writeLine();
        noteTheLineEnded();
    }
}

void tellUser(std::string_view pattern, std::initializer_list<ToldValue> values) {
    endTheOutputsOpenLine();
    putText(texts::kTellPrefix);
    const auto* value = values.begin();
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern.substr(at, 2) == "{}" && value != values.end()) {
            for (const std::string_view piece : value->pieces) {
                putEscaped(piece);
            }
            ++value;
            ++at;
        } else {
            put(pattern[at]);
        }
    }
    put('\n');
    writeLine();
}

void tellAnyWriteError() {
    const int error = outputErrorNumber();
    if (error != 0 && error != EPIPE) {
        tellUser(texts::kWriteError, {std::strerror(error)});
    }
}

}  // namespace rycheck
