#include "index/word_tree.h"

namespace {

TreeNode* newNode(char symbol) {
    auto* node = new TreeNode{};
    node->symbol = symbol;
    return node;
}

// The child a symbol leads to, or null for a symbol that is no branch.
TreeNode** branchFor(TreeNode* node, char symbol) {
    switch (symbol) {
        case 'r':
            return &node->rChild;
        case 'y':
            return &node->yChild;
        default:
            return nullptr;
    }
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
        root = new TreeNode{};
    }
    TreeNode* node = root;
    for (const char symbol : word) {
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
        if (symbol != 'r' && symbol != 'y') {
            return false;
        }
        // Both children are read and one kept, rather than branching on a
        // symbol that is as likely "r" as "y".
        node = symbol == 'r' ? node->rChild : node->yChild;
        if (node == nullptr) {
            return false;
        }
    }
    return true;
}

void freeTree(TreeNode* root) {
    if (root == nullptr) {
        return;
    }
    freeTree(root->rChild);
    freeTree(root->yChild);
    delete root;
}

std::size_t countNodes(const TreeNode* root) {
    return root == nullptr ? 0 : 1 + countNodes(root->rChild) + countNodes(root->yChild);
}
