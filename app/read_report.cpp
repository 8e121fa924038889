#include "app/read_report.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "platform/standard_output.h"
#include "texts/program_texts.h"

namespace rycheck {

namespace {

// The i-th integer of a packed word (wordIntegerAt).
std::uint64_t wordInteger(const char* packed, std::size_t i) {
    std::uint64_t value = 0;
    std::memcpy(&value, packed + wordIntegerAt(i), sizeof value);
    return value;
}

// The distinct words of the two symbols are told apart by a set of bits,
// one for each code below, and every other word by a hash set.
constexpr std::size_t kRyCodeBits = 8 * kWordIntegers;
static_assert(kWordLength >= 1 && kRyCodeBits <= 24,
              "distinctWords keeps a bitset of 2^(8 * kWordIntegers) bits: for words of "
              "more than 24 symbols, leave it out and keep every word in the hash set");

// The two symbols' bits, taken from where the reduction defines them: an
// exclusive or with kPurine in every byte leaves each byte of a word of the
// two symbols 0 (kPurine) or kSymbolsDiffer (kPyrimidine), whose lowest bit
// set, kSymbolBit, tells the two apart.
constexpr std::uint64_t kEveryByte = 0x0101010101010101U;
constexpr std::uint64_t kPurineBytes = kEveryByte * static_cast<unsigned char>(kPurine);
constexpr unsigned kSymbolsDiffer =
    static_cast<unsigned char>(kPurine) ^ static_cast<unsigned char>(kPyrimidine);
constexpr unsigned kSymbolBit = [] {
    unsigned bit = 0;
    while ((kSymbolsDiffer >> bit & 1U) == 0) {
        ++bit;
    }
    return bit;
}();

// A word of the two symbols as a number of kRyCodeBits bits, one for every
// byte of each of its integers, or -1 for any other word. It lets the common
// case skip hashing altogether: two words have the same code only if they
// are the same.
//
// After the exclusive or above, eight symbols leave only the bytes 0 and
// kSymbolsDiffer; each byte's kSymbolBit, moved to its lowest bit, is its
// symbol, and a multiplication gathers those eight bits into one byte. A
// word shorter than eight is filled up with kPurine first.
int ryWordCode(const std::string& word) {
    if (word.size() != kWordLength) {
        return -1;
    }
    const char* symbols = word.data();
    PackedWord filled{};
    if constexpr (kWordLength < kPackedBytes) {
        filled.fill(kPurine);
        std::memcpy(filled.data(), word.data(), kWordLength);
        symbols = filled.data();
    }
    unsigned code = 0;
    for (std::size_t i = 0; i < kWordIntegers; ++i) {
        const std::uint64_t differences = wordInteger(symbols, i) ^ kPurineBytes;
        const std::uint64_t lowBits = differences >> kSymbolBit & kEveryByte;
        if (differences != lowBits * kSymbolsDiffer) {
            return -1;
        }
        code = code << 8U | static_cast<unsigned>((lowBits * 0x0102040810204080U) >> 56U);
    }
    return static_cast<int>(code);
}

}  // namespace

PackedWord packWord(const std::string& word) {
    PackedWord packed{};
    std::memcpy(packed.data(), word.data(), std::min(word.size(), kWordLength));
    return packed;
}

bool containsWord(const std::vector<PackedWord>& words, const std::string& word) {
    if (word.size() != kWordLength) {
        return false;
    }
    const PackedWord read = packWord(word);
    std::array<std::uint64_t, kWordIntegers> wanted{};
    for (std::size_t i = 0; i < kWordIntegers; ++i) {
        wanted[i] = wordInteger(read.data(), i);
    }
    const auto headMatches = [&wanted](const PackedWord& entry) {
        return static_cast<unsigned>(wordInteger(entry.data(), 0) == wanted[0]);
    };
    const auto equal = [&wanted](const PackedWord& entry) {
        for (std::size_t i = 0; i < kWordIntegers; ++i) {
            if (wordInteger(entry.data(), i) != wanted[i]) {
                return false;
            }
        }
        return true;
    };
    // Four entries at a time, their first integers compared without a branch
    // between them: with a branch per entry, the scan's speed hung on how the
    // loop happened to be laid out in memory. The first integer alone tells
    // all but a few entries apart, so the full test is rarely reached. The
    // entries are read through a plain pointer, bounded once by the loops,
    // so that a hardened build does not check an index per entry.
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

std::vector<std::string> distinctWords(const std::vector<std::string>& words) {
    std::vector<std::string> distinct;
    // On the heap: for long words the set is megabytes, more than a stack
    // may hold (a Windows thread's is 1 MiB).
    const auto seenRyWords = std::make_unique<std::bitset<std::size_t{1} << kRyCodeBits>>();
    std::unordered_set<std::string_view> seenOtherWords;
    for (const std::string& word : words) {
        const int code = ryWordCode(word);
        bool isNew = false;
        if (code >= 0) {
            isNew = !seenRyWords->test(static_cast<std::size_t>(code));
            seenRyWords->set(static_cast<std::size_t>(code));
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
            packed.push_back(packWord(word));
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
                     containsWord(words, word) ? texts::kExpectedFound : texts::kExpectedNotFound,
                     actual ? texts::kActualFound : texts::kActualNotFound, "\n"sv});
    }
}

}  // namespace rycheck
