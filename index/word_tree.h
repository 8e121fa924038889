#pragma once

// The purine-pyrimidine tree: every word is a path from the root, a step to
// `rChild` for each kPurine and to `yChild` for each kPyrimidine, the two
// symbols of input/alphabet.h. The root itself stands for the empty prefix
// and holds no symbol.
//
// A read is found exactly when it is non-empty, made of the two symbols
// only, and a prefix of the leading run of the two symbols of some word's
// first kWordLength symbols (the whole word, when the word is made of them
// only, as every reduced word is). So every word and every prefix of one is
// found, and nothing longer than a word is.

#include <cstddef>
#include <string>
#include <vector>

namespace rycheck {

struct TreeNode {
    char symbol;
    TreeNode* rChild;
    TreeNode* yChild;
};

// The most nodes a tree of words of `wordLength` symbols holds, however many
// words it has: the root and one node for each string of the two symbols of
// one to `wordLength` symbols, 2^(wordLength + 1) - 1 in all.
constexpr std::size_t mostTreeNodes(std::size_t wordLength) {
    return (std::size_t{2} << wordLength) - 1;
}

// The tree of all `words`: its root, which the caller holds and releases
// with freeTree, or null for an empty list. Words of n symbols give at most
// mostTreeNodes(n) nodes.
[[nodiscard]] TreeNode* buildTree(const std::vector<std::string>& words);

// Enters `word`, creating the root first when `root` is null. A word enters
// up to its first symbol that is neither kPurine nor kPyrimidine, and at
// most its first kWordLength symbols: the tree is no deeper than a word and
// its root, and freeTree goes down it one call per level.
void insertWord(TreeNode*& root, const std::string& word);

// Whether the tree finds `word`: true exactly when `word` is non-empty, made
// of the two symbols only, and a prefix of what a word entered put in the
// tree (the whole word, for a word of them only), so every entered word and
// every non-empty prefix of one is found. A null root (an empty tree) finds
// nothing. Reads only; a read of any length is safe.
[[nodiscard]] bool findRead(const TreeNode* root, const std::string& word);

// Releases every node, in post-order: the `rChild` subtree, the `yChild`
// subtree, then the node itself. A null root is allowed and does nothing.
// `root` must not be used after.
void freeTree(TreeNode* root);

// The number of nodes, the root included.
std::size_t countNodes(const TreeNode* root);

}  // namespace rycheck
