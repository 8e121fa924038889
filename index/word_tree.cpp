#include "index/word_tree.h"

#include <string_view>

#include "input/alphabet.h"

namespace rycheck {

namespace {

TreeNode* newNode(char symbol) {
    auto* node = new TreeNode{};
    node->symbol = symbol;
    return node;
}

// The child a symbol leads to, or null for a symbol that is no branch.
TreeNode** branchFor(TreeNode* node, char symbol) {
    if (symbol == kPurine) {
        return &node->rChild;
    }
    return symbol == kPyrimidine ? &node->yChild : nullptr;
}

}  // namespace

TreeNode* buildTree(const std::vector<std::string>& words) {
    TreeNode* root = nullptr;
    for (const std::string& word : words) {
        insertWord(root, word);
    }
    return root;
}

void insertWord(TreeNode*& root, const std::string& word) {
    if (root == nullptr) {
        root = newNode('\0');  // the empty prefix: no symbol
    }
    TreeNode* node = root;
    for (const char symbol : std::string_view(word).substr(0, kWordLength)) {
        TreeNode** child = branchFor(node, symbol);
        if (child == nullptr) {
            return;
        }
        if (*child == nullptr) {
            *child = newNode(symbol);
        }
        node = *child;
    }
}

bool findRead(const TreeNode* root, const std::string& word) {
    if (root == nullptr || word.empty()) {
        return false;
    }
    const TreeNode* node = root;
    for (const char symbol : word) {
        if (symbol != kPurine && symbol != kPyrimidine) {
            return false;
        }
        // A choice of value rather than of path: the symbol is as likely the
        // one as the other, and the compiler may then pick the child without
        // a branch.
        node = symbol == kPurine ? node->rChild : node->yChild;
        if (node == nullptr) {
            return false;
        }
    }
    return true;
}

// The recursion is as deep as the tree, at most kWordLength + 1 calls
// (insertWord).
void freeTree(TreeNode* root) {
    if (root == nullptr) {
        return;
    }
    freeTree(root->rChild);
    freeTree(root->yChild);
    delete root;
}

std::size_t countNodes(const TreeNode* root) {
    std::size_t count = 0;
    std::vector<const TreeNode*> pending;
    if (root != nullptr) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        ++count;
        for (const TreeNode* child : {node->rChild, node->yChild}) {
            if (child != nullptr) {
                pending.push_back(child);
            }
        }
    }
    return count;
}

}  // namespace rycheck
