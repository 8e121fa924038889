// The tree from arbitrary lists of words of up to the word length, looked up with
// arbitrary reads, against the statement of what it must find (tests/harness/tree_model.h).
// LeakSanitizer checks after every input that freeTree released every node.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "index/word_tree.h"
#include "input/sequence_input.h"
#include "tree_model.h"

namespace rycheck {
namespace {

// Mostly the two symbols, so that deep paths are common, with any byte now
// and then.
std::string someWord(FuzzedDataProvider& input, std::size_t longest) {
    std::string word;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, longest);
    for (std::size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
        const auto byte = input.ConsumeIntegral<std::uint8_t>();
        word += byte < 120 ? kPurine : byte < 240 ? kPyrimidine : static_cast<char>(byte);
    }
    return word;
}

}  // namespace
}  // namespace rycheck

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rycheck;
    FuzzedDataProvider input(data, size);
    std::vector<std::string> words(input.ConsumeIntegralInRange<std::size_t>(0, 64));
    for (std::string& word : words) {
        word = someWord(input, kWordLength);
    }
    const OwnedTree root = ownTree(buildTree(words));
    check((root == nullptr) == words.empty());
    check(countNodes(root.get()) <= mostTreeNodes(kWordLength));
    while (input.remaining_bytes() > 0) {
        const std::string read = someWord(input, kWordLength + 4);
        check(findRead(root.get(), read) == treeShouldFind(words, read));
    }
    return 0;
}
