#include "platform/standard_output.h"

#include <cstdio>

namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 16;

}  // namespace

void writeStandardOutput(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void writeWhenFull(std::string& pending) {
    if (pending.size() >= kChunkSize) {
        writeStandardOutput(pending);
        pending.clear();
    }
}

bool standardOutputIsIntact() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }
