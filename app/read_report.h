#pragma once

// The per-read report: the tree's answer for each read beside the answer of a
// plain scan of the words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "index/word_tree.h"
#include "input/alphabet.h"

namespace rycheck {

// A word's bytes side by side, with no indirection, zero-filled to eight
// when the word is shorter: the plain scan reads an entry as a few 64-bit
// integers (wordIntegers) instead of calling a string comparison.
inline constexpr std::size_t kPackedBytes = kWordLength < 8 ? 8 : kWordLength;
using PackedWord = std::array<char, kPackedBytes>;

// How many 64-bit integers cover a packed word, and where the i-th starts:
// every eight bytes, the last one ending where the word ends, so that it may
// overlap the one before (at 0 and 2 for ten bytes).
inline constexpr std::size_t kWordIntegers = (kPackedBytes + 7) / 8;
constexpr std::size_t wordIntegerAt(std::size_t i) {
    return 8 * i + 8 <= kPackedBytes ? 8 * i : kPackedBytes - 8;
}

// `word`, of kWordLength bytes, in packed form.
PackedWord packWord(const std::string& word);

// The reference answer: scans `words` from the first entry to the last and is
// true at the first entry equal to `word`. Every entry is a word of
// kWordLength bytes, so a read of any other length equals none.
bool containsWord(const std::vector<PackedWord>& words, const std::string& word);

// `words` without repeats, each where it first appears. Repeats change neither
// the scan's answer nor the tree, and a long genome repeats its few distinct
// reduced words millions of times.
std::vector<std::string> distinctWords(const std::vector<std::string>& words);

// The words of kWordLength bytes of `words` in packed form, in order. Words
// of any other length cannot be packed and are left out (genomeWords makes
// none).
std::vector<PackedWord> packWords(const std::vector<std::string>& words);

// Prints one line per read, in order: "Genome: ", the read, the scan's answer
// over `words` as "[Expected Result = FOUND]" or "[Expected Result = NOT FOUND]",
// and the tree's as "[Actual Result = FOUND]" or "[Actual Result = NOT FOUND]".
void printReport(const std::vector<std::string>& reads, const std::vector<PackedWord>& words,
                 const TreeNode* root);

}  // namespace rycheck
