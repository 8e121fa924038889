// The text-mode rules of platform/text_file.h, case by case: where a line
// ends, where the text ends, and how many lines there are.

#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace rycheck {
namespace {

using namespace std::string_literals;

struct TextCase {
    const char* name;
    std::string bytes;               // a file's bytes
    std::vector<std::string> lines;  // the lines takeTextLine takes from its text
};

const TextCase kTextCases[] = {
    {"empty input", "", {}},
    {"one line end", "\n", {""}},
    {"a line and its end", "acgt\n", {"acgt"}},
    {"a last line without its end", "ac\ngt", {"ac", "gt"}},
    {"CR LF ends a line", "ac\r\ngt\r\n", {"ac", "gt"}},
    {"a lone CR is part of its line", "a\rc\n\r", {"a\rc", "\r"}},
    {"CR CR LF keeps the first CR", "ac\r\r\n", {"ac\r"}},
    {"an empty line between two", "ac\n\ngt\n", {"ac", "", "gt"}},
    {"byte 26 ends the text", "ac\ngt\032more\n", {"ac", "gt"}},
    {"byte 26 first", "\032ac\n", {}},
    {"byte 26 after the last line end", "ac\n\032", {"ac"}},
    {"a zero byte is a byte like any other", "a\0c\n"s, {"a\0c"s}},
};

TEST(TextFile, SplitsAndCountsLinesByTheTextModeRules) {
    for (const TextCase& c : kTextCases) {
        std::string_view text = textModeContent(c.bytes);
        EXPECT_EQ(countTextLines(text), c.lines.size()) << c.name;
        std::vector<std::string> lines;
        while (!text.empty()) {
            lines.emplace_back(takeTextLine(text));
        }
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

}  // namespace
}  // namespace rycheck
