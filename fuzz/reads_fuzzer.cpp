// Reads from arbitrary file bytes: one read per line, as long as its line
// without the line end, against a model that splits the text by hand.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "input/sequence_input.h"
#include "platform/text_file.h"

namespace rycheck {
namespace {

// The lines of a text-mode file: the text ends at the first byte 26, a line
// feed ends a line, a carriage return right before it belongs to the line end,
// and what follows the last line feed is a line when it is not empty.
std::vector<std::string> modelLines(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            line += text[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace
}  // namespace rycheck

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rycheck;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = modelLines(bytes);
    const std::vector<std::string> reduced = readsFromText(bytes, kReduceToPurinesAndPyrimidines);
    const std::vector<std::string> lowered = readsFromText(bytes, 'x');
    check(reduced.size() == lines.size() && lowered.size() == lines.size());
    // The list of reads is sized from the count of lines before they are
    // taken: the two must agree.
    std::string_view text = textModeContent(bytes);
    const std::size_t counted = countTextLines(text);
    std::size_t taken = 0;
    for (; !text.empty(); ++taken) {
        takeTextLine(text);
    }
    check(counted == taken && taken == lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        check(reduced[i].size() == lines[i].size() && lowered[i].size() == lines[i].size());
        check(reduced[i].find_first_not_of(std::string{kPurine, kPyrimidine}) == std::string::npos);
        for (std::size_t j = 0; j < lines[i].size(); ++j) {
            const auto byte = static_cast<unsigned char>(lines[i][j]);
            check(lowered[i][j] == convertSymbol(byte, 'x'));
            check(reduced[i][j] == convertSymbol(byte, kReduceToPurinesAndPyrimidines));
        }
    }
    return 0;
}
