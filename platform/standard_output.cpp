#include "platform/standard_output.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 16;

// What has been added but not yet handed to the system.
std::string pending;

void writeWhenFull() {
    if (pending.size() >= kChunkSize) {
        std::fwrite(pending.data(), 1, pending.size(), stdout);
        pending.clear();
    }
}

}  // namespace

void writeOutput(std::string_view bytes) {
    pending += bytes;
    writeWhenFull();
}

void writeLines(const std::vector<std::string>& lines) {
    for (std::size_t first = 0; first < lines.size();) {
        // A chunk's worth of lines is sized first and then filled through a
        // pointer: appending short lines one by one costs a capacity check
        // each, a real share of a run that lists a long genome.
        std::size_t last = first;
        std::size_t bytes = 0;
        while (last < lines.size() && bytes < kChunkSize) {
            bytes += lines[last++].size() + 1;
        }
        const std::size_t filled = pending.size();
        pending.resize(filled + bytes);
        char* out = pending.data() + filled;
        for (std::size_t i = first; i < last; ++i) {
            std::memcpy(out, lines[i].data(), lines[i].size());
            out += lines[i].size();
            *out++ = '\n';
        }
        writeWhenFull();
        first = last;
    }
}

bool flushOutput() {
    std::fwrite(pending.data(), 1, pending.size(), stdout);
    pending.clear();
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
