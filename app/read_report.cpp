#include "app/read_report.h"

#include <bitset>
#include <string_view>
#include <unordered_set>

#include "platform/standard_output.h"

namespace {

constexpr std::size_t kRyWordLength = 10;

// A ten-symbol word of "r" and "y" read as a ten-bit number, or -1 for any
// other word. It lets the common case skip hashing altogether.
int ryWordCode(const std::string& word) {
    if (word.size() != kRyWordLength) {
        return -1;
    }
    int code = 0;
    for (const char symbol : word) {
        if (symbol != 'r' && symbol != 'y') {
            return -1;
        }
        code = code * 2 + (symbol == 'y' ? 1 : 0);
    }
    return code;
}

}  // namespace

bool containsWord(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& entry : words) {
        if (entry == word) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> distinctWords(const std::vector<std::string>& words) {
    std::vector<std::string> distinct;
    std::bitset<std::size_t{1} << kRyWordLength> seenRyWords;
    std::unordered_set<std::string_view> seenOtherWords;
    for (const std::string& word : words) {
        const int code = ryWordCode(word);
        bool isNew = false;
        if (code >= 0) {
            isNew = !seenRyWords.test(static_cast<std::size_t>(code));
            seenRyWords.set(static_cast<std::size_t>(code));
        } else {
            isNew = seenOtherWords.insert(word).second;
        }
        if (isNew) {
            distinct.push_back(word);
        }
    }
    return distinct;
}

void printReport(const std::vector<std::string>& reads, const std::vector<std::string>& words,
                 const TreeNode* root) {
    std::string pending;
    for (const std::string& word : reads) {
        const bool actual = findRead(root, word);
        pending += "Genome: ";
        pending += word;
        pending += containsWord(words, word) ? "[Expected Result = FOUND]"
                                             : "[Expected Result = NOT FOUND]";
        pending += actual ? "[Actual Result = FOUND]" : "[Actual Result = NOT FOUND]";
        pending += '\n';
        writeWhenFull(pending);
    }
    writeStandardOutput(pending);
}
