#include "input/format_hint.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "texts/program_texts.h"

namespace rycheck {
namespace {

using namespace std::string_literals;

// Texts at the edges of each rule: as short as they can be, cut right after
// a marker, or with the marker one byte too late.
TEST(FormatHint, NamesWhatTheFirstBytesPlainlyShow) {
    const struct {
        std::string text;
        std::string_view genome;
        std::string_view reads;
    } cases[] = {
        {"", {}, {}},
        {"ACGT", {}, {}},
        {"\x1f", {}, {}},
        {"\x1f\x8b", texts::kGzipKind, texts::kGzipKind},
        {"\xff\xfe", texts::kUtf16Kind, texts::kUtf16Kind},
        {"\xfe\xff\0A"s, texts::kUtf16Kind, texts::kUtf16Kind},
        {"\xef\xbb", {}, {}},
        {"\xef\xbb\xbf", texts::kUtf8MarkKind, texts::kUtf8MarkKind},
        {"\0"s, texts::kNulBytesKind, texts::kNulBytesKind},
        {"ACGT\0"s, texts::kNulBytesKind, texts::kNulBytesKind},
        {">", texts::kFastaHeaderKind, texts::kFastaKind},
        {" \r\n>x", texts::kFastaHeaderKind, {}},
        {"A>", {}, {}},
        {"@", {}, {}},
        {"@\n", {}, {}},
        {"@\n\n", {}, {}},
        {"@\nA\n+", texts::kFastqKind, texts::kFastqKind},
        {"@\r\n\r\n+\r\n", texts::kFastqKind, texts::kFastqKind},
        {"@\nA\nA\n+", {}, {}},
        {"A\n@\nA\n+", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(genomeFormatHint(c.text), c.genome) << testing::PrintToString(c.text);
        EXPECT_EQ(readsFormatHint(c.text), c.reads) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace rycheck
