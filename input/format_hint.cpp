#include "input/format_hint.h"

#include <array>
#include <cstddef>

#include "texts/program_texts.h"

namespace rycheck {

namespace {

using namespace std::string_view_literals;

// The first bytes that mark a kind. UTF-32 comes before UTF-16: FF FE 00 00
// is UTF-32's little-endian mark, or UTF-16's followed by the character
// U+0000, which no text starts with.
struct Signature {
    std::string_view firstBytes;
    std::string_view kind;
};

constexpr std::array kSignatures = {
    Signature{"\x1f\x8b"sv, texts::kGzipKind},
    Signature{"\xfd\x37\x7a\x58\x5a\0"sv, texts::kXzKind},
    Signature{"\x28\xb5\x2f\xfd"sv, texts::kZstdKind},
    Signature{"PK\x03\x04"sv, texts::kZipKind},  // an archive's first member
    Signature{"PK\x05\x06"sv, texts::kZipKind},  // an empty archive
    Signature{"PK\x07\x08"sv, texts::kZipKind},  // the first part of a split one
    Signature{"\xff\xfe\0\0"sv, texts::kUtf32Kind},
    Signature{"\0\0\xfe\xff"sv, texts::kUtf32Kind},
    Signature{"\xff\xfe"sv, texts::kUtf16Kind},
    Signature{"\xfe\xff"sv, texts::kUtf16Kind},
    Signature{"\xef\xbb\xbf"sv, texts::kUtf8MarkKind},
};

// bzip2's "BZh", the digit of its block size, 1 to 9, and the mark of what
// follows: a block (the digits of pi, 31 41 59 26 53 59) or, in a file of
// nothing, the stream's end (those of the square root of pi). "BZh" and a
// digit alone may start a line of text.
bool startsLikeBzip2(std::string_view text) {
    if (text.size() < 10 || !text.starts_with("BZh"sv) || text[3] < '1' || text[3] > '9') {
        return false;
    }
    const std::string_view mark = text.substr(4, 6);
    return mark == "\x31\x41\x59\x26\x53\x59"sv || mark == "\x17\x72\x45\x38\x50\x90"sv;
}

// A zstd file may start with a skippable frame (pzstd's first, which tells
// its frames' sizes): 50 to 5F, then 2A 4D 18, the size of what the frame
// holds in four bytes, least significant first, and after that zstd's own
// frame. Text that starts the same way (a line "T*M" and a control byte)
// does not go on so.
bool startsLikeZstdSkippableFrame(std::string_view text) {
    if (text.size() < 8 || (static_cast<unsigned char>(text[0]) & 0xf0U) != 0x50U ||
        text.substr(1, 3) != "\x2a\x4d\x18"sv) {
        return false;
    }
    std::size_t held = 0;
    for (std::size_t i = 8; i > 4; --i) {
        held = held << 8U | static_cast<unsigned char>(text[i - 1]);
    }
    return held <= text.size() - 8 && text.substr(8 + held).starts_with("\x28\xb5\x2f\xfd"sv);
}

// What a file's first bytes or any NUL byte tell, for either file; a NUL
// byte is told last, since UTF-16 and UTF-32 text and most compressed files
// hold them.
std::string_view encodingHint(std::string_view text) {
    for (const Signature& signature : kSignatures) {
        if (text.starts_with(signature.firstBytes)) {
            return signature.kind;
        }
    }
    if (startsLikeBzip2(text)) {
        return texts::kBzip2Kind;
    }
    if (startsLikeZstdSkippableFrame(text)) {
        return texts::kZstdKind;
    }
    if (text.find('\0') != std::string_view::npos) {
        return texts::kNulBytesKind;
    }
    return {};
}

// The four-line records of FASTQ: "@name", the bases, "+", the qualities.
bool looksLikeFastq(std::string_view text) {
    if (!text.starts_with('@')) {
        return false;
    }
    std::size_t thirdLine = 0;
    for (int line = 0; line < 2; ++line) {
        const std::size_t feed = text.find('\n', thirdLine);
        if (feed == std::string_view::npos) {
            return false;
        }
        thirdLine = feed + 1;  // at most the text's size
    }
    return text.substr(thirdLine).starts_with('+');
}

}  // namespace

std::string_view genomeFormatHint(std::string_view text) {
    if (const std::string_view hint = encodingHint(text); !hint.empty()) {
        return hint;
    }
    if (looksLikeFastq(text)) {
        return texts::kFastqKind;
    }
    const std::size_t first = text.find_first_not_of(" \t\n\r\v\f");
    return first != std::string_view::npos && text[first] == '>' ? texts::kFastaHeaderKind
                                                                 : std::string_view{};
}

std::string_view readsFormatHint(std::string_view text) {
    if (const std::string_view hint = encodingHint(text); !hint.empty()) {
        return hint;
    }
    if (looksLikeFastq(text)) {
        return texts::kFastqKind;
    }
    return text.starts_with('>') ? texts::kFastaKind : std::string_view{};
}

}  // namespace rycheck
