#include "index/word_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_data.h"
#include "tree_model.h"

namespace rycheck {
namespace {

using Words = std::vector<std::string>;

// Every string of the two symbols up to `longest` symbols, the empty one
// included.
Words allRyStrings(std::size_t longest) {
    Words all = {""};
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].size() < longest) {
            all.push_back(all[i] + kPurine);
            all.push_back(all[i] + kPyrimidine);
        }
    }
    return all;
}

struct TreeCase {
    const char* name;
    Words words;
    std::size_t nodes;
};

const TreeCase kTreeCases[] = {
    {"no words", {}, 0},
    {"one word", {ry("rryyyyyyyy")}, 11},
    {"a word twice", {ry("rrrrrrrrrr"), ry("rrrrrrrrrr")}, 11},
    {"words sharing their first symbol", {ry("rryyrryyrr"), ry("ryyrryyrry")}, 20},
    {"words sharing nothing", {ry("yrrrrrrrrr"), ry("ryyyyyyyyy")}, 21},
    {"a word and its prefix run", {ry("ryryryryry"), ry("ryryr")}, 11},
    {"a symbol other than the two stops the word", {ry("ryaryryryr"), ry("crrrrrrrrr")}, 3},
    {"an empty word", {""}, 1},
    {"every word of the word length", allRyWords(), mostTreeNodes(kWordLength)},
};

TEST(WordTree, NodeCountsAndLookupsMatchTheContract) {
    const Words reads = [] {
        Words all = allRyStrings(kWordLength + 2);
        for (const char* odd : {"a", "ra", "rya", "ryaryryryr", "cr", "crrrrrrrrr", "rR", "r y"}) {
            all.push_back(ry(odd));
        }
        return all;
    }();
    for (const TreeCase& c : kTreeCases) {
        const OwnedTree root = ownTree(buildTree(c.words));
        EXPECT_EQ(countNodes(root.get()), c.nodes) << c.name;
        for (const std::string& read : reads) {
            ASSERT_EQ(findRead(root.get(), read), treeShouldFind(c.words, read))
                << c.name << ", read \"" << read << '"';
        }
    }
}

TEST(WordTree, RootStandsForTheEmptyPrefix) {
    const OwnedTree owner = ownTree(buildTree({ry("ryyyyyyyyy")}));
    const TreeNode* root = owner.get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->symbol, '\0');
    EXPECT_EQ(root->yChild, nullptr);
    ASSERT_NE(root->rChild, nullptr);
    EXPECT_EQ(root->rChild->symbol, kPurine);
    ASSERT_NE(root->rChild->yChild, nullptr);
    EXPECT_EQ(root->rChild->yChild->symbol, kPyrimidine);
}

TEST(WordTree, EmptyTreeFindsNothing) {
    TreeNode* root = nullptr;
    EXPECT_FALSE(findRead(root, ry("r")));
    EXPECT_FALSE(findRead(root, ""));
    freeTree(root);
    insertWord(root, ry("yr"));
    const OwnedTree owner = ownTree(root);
    EXPECT_TRUE(findRead(root, ry("y")));
    EXPECT_TRUE(findRead(root, ry("yr")));
    EXPECT_FALSE(findRead(root, ry("yry")));
}

// A word longer than the word length enters its first kWordLength symbols
// only, so that the tree, and the recursion of freeTree down it, is never
// deeper than a word and its root. A read of any length is looked up safely.
TEST(WordTree, LongWordEntersAWordsLengthAndLongReadIsNotFound) {
    const std::string longWord(1000000, kPyrimidine);
    TreeNode* root = nullptr;
    insertWord(root, longWord);
    insertWord(root, kPurine + longWord);
    const OwnedTree owner = ownTree(root);
    EXPECT_EQ(countNodes(root), 2 * kWordLength + 1);
    EXPECT_TRUE(findRead(root, longWord.substr(0, kWordLength)));
    EXPECT_FALSE(findRead(root, longWord.substr(0, kWordLength + 1)));
    EXPECT_FALSE(findRead(root, longWord));
}

// The fullest tree there is, every word of the word length, is released
// whole: under the sanitizers a node left behind is a leak, and one
// released twice an error.
TEST(WordTree, FullTreeIsReleasedWhole) {
    TreeNode* root = buildTree(allRyWords());
    EXPECT_EQ(countNodes(root), mostTreeNodes(kWordLength));
    freeTree(root);
}

}  // namespace
}  // namespace rycheck
