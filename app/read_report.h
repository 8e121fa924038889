#pragma once

// The per-read report: the tree's answer for each read beside the answer of a
// plain scan of the words.

#include <string>
#include <vector>

#include "index/word_tree.h"

// The reference answer: scans `words` from the first entry to the last and is
// true at the first entry equal to `word` as a whole string.
bool containsWord(const std::vector<std::string>& words, const std::string& word);

// `words` without repeats, each where it first appears. Repeats change neither
// the scan's answer nor the tree, and a long genome repeats its few distinct
// reduced words millions of times.
std::vector<std::string> distinctWords(const std::vector<std::string>& words);

// Prints one line per read, in order: "Genome: ", the read, the scan's answer
// over `words` as "[Expected Result = FOUND]" or "[Expected Result = NOT FOUND]",
// and the tree's as "[Actual Result = FOUND]" or "[Actual Result = NOT FOUND]".
void printReport(const std::vector<std::string>& reads, const std::vector<std::string>& words,
                 const TreeNode* root);
