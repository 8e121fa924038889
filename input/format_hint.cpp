#include "input/format_hint.h"

#include <cstddef>

#include "texts/program_texts.h"

namespace rycheck {

namespace {

// What a file's first bytes or any NUL byte tell, for either file; a NUL
// byte is told last, since UTF-16 text is full of them.
std::string_view encodingHint(std::string_view text) {
    using namespace std::string_view_literals;
    if (text.starts_with("\x1f\x8b"sv)) {
        return texts::kGzipKind;
    }
    if (text.starts_with("\xff\xfe"sv) || text.starts_with("\xfe\xff"sv)) {
        return texts::kUtf16Kind;
    }
    if (text.starts_with("\xef\xbb\xbf"sv)) {
        return texts::kUtf8MarkKind;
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
