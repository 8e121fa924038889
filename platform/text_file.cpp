#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace rycheck {

namespace {

constexpr char kEndOfText = 26;

// Reads go to the system directly, block by block: a stdio read of a pipe
// waits until its whole request is filled, long past the end of the text.
constexpr std::size_t kBlock = std::size_t{1} << 20;

#ifdef _WIN32
int openForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }
long readBlock(int file, char* into) { return _read(file, into, static_cast<unsigned>(kBlock)); }
void closeFile(int file) { _close(file); }
#else
int openForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }
long readBlock(int file, char* into) { return read(file, into, kBlock); }
void closeFile(int file) { close(file); }
#endif

// Appends the next block of `file` to `bytes`, cut at the end of the text.
// Tells how reading goes on: more to read, the text is complete, or an error.
enum class Read { kMore, kComplete, kFailed };

Read appendBlock(int file, std::string& bytes) {
    const std::size_t filled = bytes.size();
    bytes.resize(filled + kBlock);
    const long got = readBlock(file, bytes.data() + filled);
    if (got <= 0) {
        bytes.resize(filled);
        if (got < 0 && errno == EINTR) {
            return Read::kMore;
        }
        return got == 0 ? Read::kComplete : Read::kFailed;
    }
    const auto* end = static_cast<const char*>(
        std::memchr(bytes.data() + filled, kEndOfText, static_cast<std::size_t>(got)));
    if (end != nullptr) {
        bytes.resize(static_cast<std::size_t>(end - bytes.data()));
        return Read::kComplete;
    }
    bytes.resize(filled + static_cast<std::size_t>(got));
    return Read::kMore;
}

}  // namespace

std::optional<std::string> readFileText(const std::string& path) {
    const int file = openForReading(path);
    if (file < 0) {
        return std::nullopt;
    }
    // Room for the whole of a plain file at once spares the copies of a
    // growing buffer; a stream of unknown size grows as it comes. A size
    // beyond half of what a string may hold (a sparse file can claim up to
    // 2^63 bytes) is asked for as that half: it fails as any allocation too
    // large for the memory fails, through the new handler, where a request
    // past the string's limit would throw length_error instead.
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(path, size_error);
    std::string bytes;
    const std::uintmax_t room =
        size_error ? 0 : std::min<std::uintmax_t>(size, bytes.max_size() / 2);
    bytes.reserve(static_cast<std::size_t>(room) + kBlock);
    Read state = Read::kMore;
    while (state == Read::kMore) {
        state = appendBlock(file, bytes);
    }
    closeFile(file);
    if (state == Read::kFailed) {
        return std::nullopt;
    }
    return bytes;
}

std::string_view textModeContent(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.find(kEndOfText), bytes.size()));
}

std::string_view takeTextLine(std::string_view& text) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
        const std::string_view last = text;
        text = {};
        return last;
    }
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed + 1);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::size_t countTextLines(std::string_view text) {
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace rycheck
