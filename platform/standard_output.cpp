#include "platform/standard_output.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <io.h>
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

// What has been added but not yet handed to the system: the first `used`
// bytes of `pending`. The buffer keeps its size between chunks, so a chunk
// is written into it without being zero-filled first.
std::string pending;
std::size_t used = 0;

// Whether a write has failed for real. From then on nothing more is
// written, the direct writes included, so what reached the destination is
// always a whole prefix of the run's output. Read in a signal handler too.
volatile std::sig_atomic_t outputFailed = 0;

// Writes all of `bytes`: goes on after an interrupted or short write, and
// while a non-blocking stream takes nothing for now it waits until it takes
// more. False once a write fails for real.
bool writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
#ifdef _WIN32
        // The standard streams are in text mode there: _write turns each LF
        // into CR LF.
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1U << 30));
        const int written = _write(kStandardOutput, bytes.data(), piece);
#else
        const ssize_t written = write(kStandardOutput, bytes.data(), bytes.size());
        if (written < 0 && isEagain(errno)) {
            pollfd out = {kStandardOutput, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
#endif
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A failed write, or one that takes nothing, which can only mean
        // that the device has no room.
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void writeThrough(std::string_view bytes) {
    if (outputFailed == 0 && !writeAll(bytes)) {
        outputFailed = 1;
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
    return outputFailed == 0;
}

void writeImmediately(std::string_view bytes) { writeThrough(bytes); }

}  // namespace rycheck
