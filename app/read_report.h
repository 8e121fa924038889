#pragma once

// The per-read report: the tree's answer for each read beside the answer of a
// plain scan of the words.

#include <array>
#include <string>
#include <vector>

#include "index/word_tree.h"
#include "input/sequence_input.h"

// A word's ten bytes side by side, with no indirection: the plain scan reads
// these as two integers per entry instead of calling a string comparison.
using PackedWord = std::array<char, kWordLength>;

// The reference answer: scans `words` from the first entry to the last and is
// true at the first entry equal to `word`. Every entry is ten bytes long, so a
// read of any other length equals none.
bool containsWord(const std::vector<PackedWord>& words, const std::string& word);

// `words` without repeats, each where it first appears. Repeats change neither
// the scan's answer nor the tree, and a long genome repeats its few distinct
// reduced words millions of times.
std::vector<std::string> distinctWords(const std::vector<std::string>& words);

// The ten-byte words of `words` in packed form, in order. Words of any other
// length cannot be packed and are left out (genomeWords makes none).
std::vector<PackedWord> packWords(const std::vector<std::string>& words);

// Prints one line per read, in order: "Genome: ", the read, the scan's answer
// over `words` as "[Expected Result = FOUND]" or "[Expected Result = NOT FOUND]",
// and the tree's as "[Actual Result = FOUND]" or "[Actual Result = NOT FOUND]".
void printReport(const std::vector<std::string>& reads, const std::vector<PackedWord>& words,
                 const TreeNode* root);
