#pragma once

// The tree's contract, stated directly and nothing like the tree itself, for
// the unit tests and the fuzzer to check the tree against: a read is found
// exactly when it is non-empty, made of "r" and "y" only, and a prefix of the
// leading "r"/"y" run of some word.

#include <algorithm>
#include <string>
#include <vector>

inline bool treeShouldFind(const std::vector<std::string>& words, const std::string& read) {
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
