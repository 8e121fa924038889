// The tree from arbitrary lists of words of up to ten bytes, looked up with
// arbitrary reads, against a brute-force statement of what it must find.
// LeakSanitizer checks after every input that freeTree released every node.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "index/word_tree.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Found exactly when the read is non-empty, all "r"/"y", and a prefix of some
// word's leading run of "r"/"y".
bool bruteForceFinds(const std::vector<std::string>& words, const std::string& read) {
    if (read.empty() || read.find_first_not_of("ry") != std::string::npos) {
        return false;
    }
    for (const std::string& word : words) {
        const std::size_t run = std::min(word.find_first_not_of("ry"), word.size());
        if (read.size() <= run && word.compare(0, read.size(), read) == 0) {
            return true;
        }
    }
    return false;
}

// Mostly "r" and "y", so that deep paths are common, with any byte now and then.
std::string someWord(FuzzedDataProvider& input, std::size_t longest) {
    std::string word;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, longest);
    for (std::size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
        const auto byte = input.ConsumeIntegral<std::uint8_t>();
        word += byte < 120 ? 'r' : byte < 240 ? 'y' : static_cast<char>(byte);
    }
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> words(input.ConsumeIntegralInRange<std::size_t>(0, 64));
    for (std::string& word : words) {
        word = someWord(input, 10);
    }
    TreeNode* root = buildTree(words);
    check((root == nullptr) == words.empty());
    check(countNodes(root) <= 2047);
    while (input.remaining_bytes() > 0) {
        const std::string read = someWord(input, 14);
        check(findRead(root, read) == bruteForceFinds(words, read));
    }
    freeTree(root);
    return 0;
}
