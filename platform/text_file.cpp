#include "platform/text_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr char kEndOfText = 26;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::string> readFileBytes(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        return std::nullopt;
    }
    // Reading straight into a buffer of the expected size spares a copy and
    // the doubling of a growing one; the loop below still takes whatever the
    // size did not predict (a file that grew, a pipe, a system file).
    std::error_code size_error;
    const auto expected = std::filesystem::file_size(path, size_error);
    std::string bytes(size_error ? 0 : static_cast<std::size_t>(expected), '\0');
    std::size_t filled = std::fread(bytes.data(), 1, bytes.size(), in.get());
    bytes.resize(filled);
    char block[1 << 16];
    while (!std::ferror(in.get()) && !std::feof(in.get())) {
        filled = std::fread(block, 1, sizeof block, in.get());
        bytes.append(block, filled);
    }
    if (std::ferror(in.get())) {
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
