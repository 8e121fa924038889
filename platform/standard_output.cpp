#include "platform/standard_output.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace rycheck {

namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 16;
constexpr int kStandardOutput = 1;

#ifndef _WIN32
// Whether a write's error means "nothing can be taken for now" on a
// non-blocking stream. EAGAIN and EWOULDBLOCK are one number on Linux, two
// on some systems, and an "or" of one number with itself is a warning
// (-Wlogical-op) in projects that build rycheck with theirs.
bool isEagain(int error) {
#if EWOULDBLOCK != EAGAIN
    return error == EAGAIN || error == EWOULDBLOCK;
#else
    return error == EAGAIN;
#endif
}
#endif

#ifdef _WIN32
// Whether a failed write's system code says that a pipe's reader has gone:
// the C runtime may call it EINVAL, where EPIPE is what it is. Windows says
// ERROR_NO_DATA or ERROR_BROKEN_PIPE, wine ERROR_PIPE_NOT_CONNECTED.
bool readerHasGone(DWORD code) {
    return code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
}
#endif

// What has been added but not yet handed to the system: the first `used`
// bytes of `pending`. The buffer keeps its size between chunks, so a chunk
// is written into it without being zero-filled first.
std::string pending;
std::size_t used = 0;

// The system's error number of the first write that failed for real, 0
// until one does. From then on nothing more is written, the direct writes
// included, so what reached the destination is always a whole prefix of the
// run's output. Read in a signal handler too.
volatile std::sig_atomic_t outputError = 0;

// Whether the last byte that got out ends no line: a message that ends in a
// tab leaves its line open, and so does a line of standard error cut short
// in the stream the two share, which the output then ends first.
volatile std::sig_atomic_t lineLeftOpen = 0;
volatile std::sig_atomic_t errorsLineLeftOpen = 0;

void writeThrough(std::string_view bytes) {
    if (outputError != 0 || bytes.empty()) {
        return;
    }
    if (errorsLineLeftOpen != 0) {
        std::string_view lineEnd = "\n";
        outputError = writeAll(kStandardOutput, lineEnd, WhenFull::kWait);
        if (outputError != 0) {
            return;
        }
        errorsLineLeftOpen = 0;
    }
    const bool endsALine = bytes.back() == '\n';
    outputError = writeAll(kStandardOutput, bytes, WhenFull::kWait);
    if (outputError == 0) {
        lineLeftOpen = endsALine ? 0 : 1;
    }
}

void writePending() {
    writeThrough({pending.data(), used});
    used = 0;
}

// Where `bytes` more go, after what is pending; the buffer grows to hold
// them. It leaves `used` alone: the caller counts the bytes in only once it
// has filled them. So should growing run out of memory, the out-of-memory
// handler hands over only bytes written in whole, never room not yet filled.
char* roomAfterPending(std::size_t bytes) {
    if (pending.size() < used + bytes) {
        pending.resize(used + bytes);
    }
    return pending.data() + used;
}

// A piece of a chunk or more goes to the system as it is, after what is
// pending: copied into the buffer, a long read would need its length twice
// over again while the buffer grows.
void add(std::string_view piece) {
    if (piece.size() >= kChunkSize) {
        writePending();
        writeThrough(piece);
    } else {
        std::memcpy(roomAfterPending(piece.size()), piece.data(), piece.size());
        used += piece.size();
    }
}

void writeWhenFull() {
    if (used >= kChunkSize) {
        writePending();
    }
}

}  // namespace

int writeAll(int stream, std::string_view& bytes, [[maybe_unused]] WhenFull whenFull) {
    while (!bytes.empty()) {
#ifdef _WIN32
        // The standard streams are in text mode there: _write turns each LF
        // into CR LF.
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1U << 30));
        const int written = _write(stream, bytes.data(), piece);
        if (written < 0 && readerHasGone(GetLastError())) {
            return EPIPE;
        }
#else
        const ssize_t written = write(stream, bytes.data(), bytes.size());
        if (written < 0 && isEagain(errno)) {
            if (whenFull == WhenFull::kGiveUp) {
                return EAGAIN;
            }
            pollfd out = {stream, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
#endif
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that takes nothing and names no error: the device has
            // no room, as far as this program can tell.
            return written < 0 && errno != 0 ? errno : ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void writeOutput(std::string_view bytes) {
    add(bytes);
    writeWhenFull();
}

void writeOutput(std::initializer_list<std::string_view> pieces) {
    // Room for all the pieces at once, then each copied in: a report line is
    // five pieces, and making room piece by piece costs a call and a check
    // each (in a hardened build the compiler no longer inlines it), a few
    // percent of a run with many reads. A piece of a chunk or more goes out
    // by itself, as add() has it.
    std::size_t total = 0;
    for (const std::string_view piece : pieces) {
        total += piece.size();
    }
    if (total >= kChunkSize) {
        for (const std::string_view piece : pieces) {
            add(piece);
        }
    } else {
        char* out = roomAfterPending(total);
        for (const std::string_view piece : pieces) {
            out = std::copy(piece.begin(), piece.end(), out);
        }
        used += total;
    }
    writeWhenFull();
}

void writeLines(const std::vector<std::string>& lines) {
    for (std::size_t first = 0; first < lines.size();) {
        if (lines[first].size() >= kChunkSize) {
            writeOutput({lines[first++], "\n"});
            continue;
        }
        // A chunk's worth of lines is sized first and then filled through a
        // pointer: making room line by line costs a check each, a real share
        // of a run that lists a long genome.
        std::size_t last = first;
        std::size_t bytes = 0;
        while (last < lines.size() && bytes < kChunkSize && lines[last].size() < kChunkSize) {
            bytes += lines[last++].size() + 1;
        }
        char* out = roomAfterPending(bytes);
        for (std::size_t i = first; i < last; ++i) {
            out = std::copy(lines[i].begin(), lines[i].end(), out);
            *out++ = '\n';
        }
        used += bytes;
        writeWhenFull();
        first = last;
    }
}

void handOverOutput() { writePending(); }

bool flushOutput() {
    writePending();
    return outputError == 0;
}

int outputErrorNumber() { return outputError; }

bool outputLineLeftOpen() { return lineLeftOpen != 0; }

void noteTheLineEnded() {
    lineLeftOpen = 0;
    errorsLineLeftOpen = 0;
}

void noteTheErrorsLineLeftOpen() {
    lineLeftOpen = 1;
    errorsLineLeftOpen = 1;
}

void writeImmediately(std::string_view bytes) { writeThrough(bytes); }

}  // namespace rycheck
