#pragma once

// The tree's contract, stated directly and nothing like the tree itself, for
// the unit tests and the fuzzer to check the tree against, and the tree's
// owner there: a read is found
// exactly when it is non-empty, made of the two symbols only, and a prefix
// of the leading run of the two symbols in the first kWordLength symbols of
// some word.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "index/word_tree.h"
#include "input/alphabet.h"

// The tree's owner in the tests and the fuzzer: it releases the tree with
// freeTree on every way out, a failed test's included.
using OwnedTree = std::unique_ptr<rycheck::TreeNode, decltype(&rycheck::freeTree)>;
inline OwnedTree ownTree(rycheck::TreeNode* root) { return {root, rycheck::freeTree}; }

inline bool treeShouldFind(const std::vector<std::string>& words, const std::string& read) {
    const std::string symbols = {rycheck::kPurine, rycheck::kPyrimidine};
    if (read.empty() || read.find_first_not_of(symbols) != std::string::npos) {
        return false;
    }
    for (const std::string& word : words) {
        const std::size_t run =
            std::min({word.find_first_not_of(symbols), word.size(), rycheck::kWordLength});
        if (read.size() <= run && word.compare(0, read.size(), read) == 0) {
            return true;
        }
    }
    return false;
}
