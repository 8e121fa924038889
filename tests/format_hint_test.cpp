#include "input/format_hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "texts/program_texts.h"

namespace rycheck {
namespace {

using namespace std::string_literals;

// Texts at the edges of each rule: as short as they can be, cut right after
// a marker or one byte short of it, or with the marker one byte too late.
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
        // The first bytes of what bzip2, xz, zstd and zip make of "ACGT\n",
        // and of nothing (bzip2, zip).
        {"BZh91AY&SY", texts::kBzip2Kind, texts::kBzip2Kind},
        {"BZh9\x17rE8P\x90", texts::kBzip2Kind, texts::kBzip2Kind},
        {"\xfd\x37\x7a\x58\x5a\0\0\x04"s, texts::kXzKind, texts::kXzKind},
        {"\x28\xb5\x2f\xfd\x24\x05\x29\0"s, texts::kZstdKind, texts::kZstdKind},
        {"PK\x03\x04\x0a\0\0\0"s, texts::kZipKind, texts::kZipKind},
        {"PK\x05\x06\0\0\0\0"s, texts::kZipKind, texts::kZipKind},
        {"PK\x07\x08", texts::kZipKind, texts::kZipKind},
        {"BZh11AY&SY", texts::kBzip2Kind, texts::kBzip2Kind},
        {"BZh", {}, {}},
        {"BZh01AY&SY", {}, {}},
        {"BZhA1AY&SY", {}, {}},
        {"BZh91AY&S", {}, {}},
        {"BZh9\x17rE8P", {}, {}},
        // Text whose first line starts as bzip2's does.
        {"BZh9ACGTAC\nACGT", {}, {}},
        {"BZh9\n", {}, {}},
        // What pzstd makes: a skippable frame first, then zstd's own.
        {"\x50\x2a\x4d\x18\x04\0\0\0\x1d\0\0\0\x28\xb5\x2f\xfd"s, texts::kZstdKind,
         texts::kZstdKind},
        {"\x5f\x2a\x4d\x18\0\0\0\0\x28\xb5\x2f\xfd"s, texts::kZstdKind, texts::kZstdKind},
        {"\x50\x2a\x4d\x18\x04\0\0\0\x1d\0\0\0\x28\xb5\x2f"s, texts::kNulBytesKind,
         texts::kNulBytesKind},
        {"\x50\x2a\x4d\x18\x05\0\0\0\x1d\0\0\0\x28\xb5\x2f\xfd"s, texts::kNulBytesKind,
         texts::kNulBytesKind},
        // Text that starts as a skippable frame does, and holds no zstd frame
        // where its size says.
        {"T*M\x18$\x9f$$$AACCGACTAA\nGTC\nA\n", {}, {}},
        {"\x4f\x2a\x4d\x18\0"s, texts::kNulBytesKind, texts::kNulBytesKind},
        {"\x60\x2a\x4d\x18\0"s, texts::kNulBytesKind, texts::kNulBytesKind},
        {"\x50\x2a\x4d", {}, {}},
        {"P*M", {}, {}},
        {"\xfd\x37\x7a\x58\x5a", {}, {}},
        {"\xfd\x37\x7a\x58\x5a\x01\0"s, texts::kNulBytesKind, texts::kNulBytesKind},
        {"\x28\xb5\x2f", {}, {}},
        {"PK\x03", {}, {}},
        {"PK\x05\x05", {}, {}},
        {"\xff\xfe", texts::kUtf16Kind, texts::kUtf16Kind},
        {"\xfe\xff\0A"s, texts::kUtf16Kind, texts::kUtf16Kind},
        {"\xff\xfe\0"s, texts::kUtf16Kind, texts::kUtf16Kind},
        {"\xfe\xff\0\0"s, texts::kUtf16Kind, texts::kUtf16Kind},
        {"\xff\xfe\0\0"s, texts::kUtf32Kind, texts::kUtf32Kind},
        {"\xff\xfe\0\0A\0\0\0"s, texts::kUtf32Kind, texts::kUtf32Kind},
        {"\0\0\xfe\xff\0\0\0A"s, texts::kUtf32Kind, texts::kUtf32Kind},
        {"\0\0\xfe"s, texts::kNulBytesKind, texts::kNulBytesKind},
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
    // The documents are checked against the list of kinds (kHintKinds): a
    // kind told but missing from it would escape those checks.
    const auto listed = [](std::string_view kind) {
        return kind.empty() || std::find(texts::kHintKinds.begin(), texts::kHintKinds.end(),
                                         kind) != texts::kHintKinds.end();
    };
    for (const auto& c : cases) {
        EXPECT_EQ(genomeFormatHint(c.text), c.genome) << testing::PrintToString(c.text);
        EXPECT_EQ(readsFormatHint(c.text), c.reads) << testing::PrintToString(c.text);
        EXPECT_TRUE(listed(genomeFormatHint(c.text))) << genomeFormatHint(c.text);
        EXPECT_TRUE(listed(readsFormatHint(c.text))) << readsFormatHint(c.text);
    }
}

}  // namespace
}  // namespace rycheck
