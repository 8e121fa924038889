#include "app/read_report.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "platform/standard_output.h"
#include "texts/program_texts.h"

namespace {

// A ten-byte word as one 8-byte and one 2-byte integer: comparing those takes
// a few instructions, where a string or array comparison calls memcmp.
std::uint64_t headOf(const char* word) {
    std::uint64_t head = 0;
    std::memcpy(&head, word, sizeof head);
    return head;
}

std::uint16_t tailOf(const char* word) {
    std::uint16_t tail = 0;
    std::memcpy(&tail, word + sizeof(std::uint64_t), sizeof tail);
    return tail;
}

// A ten-symbol word of "r" and "y" read as a ten-bit number, or -1 for any
// other word. It lets the common case skip hashing altogether.
//
// "r" (0x72) and "y" (0x79) differ in the bits 0x0b, so after an exclusive or
// with "rrrrrrrr" a word of "r"/"y" has only the bytes 0x00 and 0x0b, and the
// low bit of each byte is its symbol; a multiplication gathers those bits.
int ryWordCode(const std::string& word) {
    if (word.size() != kWordLength) {
        return -1;
    }
    const std::uint64_t head = headOf(word.data()) ^ 0x7272727272727272U;
    const auto tail = static_cast<std::uint16_t>(tailOf(word.data()) ^ 0x7272U);
    const std::uint64_t headLow = head & 0x0101010101010101U;
    const auto tailLow = static_cast<std::uint16_t>(tail & 0x0101U);
    if (head != headLow * 0x0b || tail != tailLow * 0x0b) {
        return -1;
    }
    const std::uint64_t headCode = (headLow * 0x0102040810204080U) >> 56;
    const unsigned tailCode = (tailLow & 1U) | (tailLow >> 7);
    return static_cast<int>(headCode << 2 | tailCode);
}

// The plain scan of containsWord. The report calls it directly, so that the
// compiler builds it into the report's loop, as it does with a function of
// this file alone but not with containsWord, which others call too
// (bench/README.md has the measurement).
bool scanFinds(const std::vector<PackedWord>& words, const std::string& word) {
    if (word.size() != kWordLength) {
        return false;
    }
    const std::uint64_t head = headOf(word.data());
    const std::uint16_t tail = tailOf(word.data());
    const auto headMatches = [head](const PackedWord& entry) {
        return static_cast<unsigned>(headOf(entry.data()) == head);
    };
    const auto equal = [head, tail](const PackedWord& entry) {
        return headOf(entry.data()) == head && tailOf(entry.data()) == tail;
    };
    // Four entries at a time, their heads compared without a branch between
    // them: with a branch per entry, the scan's speed hung on how the loop
    // happened to be laid out in memory. The head alone tells all but a few
    // entries apart, so the full test is rarely reached. The entries are read
    // through a plain pointer, bounded once by the loops, so that a hardened
    // build does not check an index per entry.
    const PackedWord* const entries = words.data();
    const std::size_t count = words.size();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const unsigned headsSeen = headMatches(entries[i]) | headMatches(entries[i + 1]) |
                                   headMatches(entries[i + 2]) | headMatches(entries[i + 3]);
        if (headsSeen != 0 && (equal(entries[i]) || equal(entries[i + 1]) ||
                               equal(entries[i + 2]) || equal(entries[i + 3]))) {
            return true;
        }
    }
    for (; i < count; ++i) {
        if (equal(entries[i])) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool containsWord(const std::vector<PackedWord>& words, const std::string& word) {
    return scanFinds(words, word);
}

std::vector<std::string> distinctWords(const std::vector<std::string>& words) {
    std::vector<std::string> distinct;
    std::bitset<std::size_t{1} << kWordLength> seenRyWords;
    std::unordered_set<std::string_view> seenOtherWords;
    for (const std::string& word : words) {
        const int code = ryWordCode(word);
        bool isNew = false;
        if (code >= 0) {
            isNew = !seenRyWords.test(static_cast<std::size_t>(code));
            seenRyWords.set(static_cast<std::size_t>(code));
        } else {
            isNew = seenOtherWords.insert(word).second;
        }
        if (isNew) {
            distinct.push_back(word);
        }
    }
    return distinct;
}

std::vector<PackedWord> packWords(const std::vector<std::string>& words) {
    std::vector<PackedWord> packed;
    packed.reserve(words.size());
    for (const std::string& word : words) {
        if (word.size() == kWordLength) {
            std::copy(word.begin(), word.end(), packed.emplace_back().begin());
        }
    }
    return packed;
}

void printReport(const std::vector<std::string>& reads, const std::vector<PackedWord>& words,
                 const TreeNode* root) {
    using namespace std::string_view_literals;
    for (const std::string& word : reads) {
        const bool actual = findRead(root, word);
        writeOutput({texts::kReportStart, word,
                     scanFinds(words, word) ? texts::kExpectedFound : texts::kExpectedNotFound,
                     actual ? texts::kActualFound : texts::kActualNotFound, "\n"sv});
    }
}
