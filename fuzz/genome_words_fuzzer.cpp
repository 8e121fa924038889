// Genome words from arbitrary file bytes, checked against a direct model: the
// bases are the non-whitespace bytes before the first byte 26, and there is
// one word per window of ten of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "input/sequence_input.h"

namespace rycheck {
namespace {

std::string modelBases(const std::string& bytes, char alphabetMode) {
    std::string bases;
    for (const char c : bytes) {
        if (c == 26) {
            break;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            bases += convertSymbol(static_cast<unsigned char>(c), alphabetMode);
        }
    }
    return bases;
}

}  // namespace
}  // namespace rycheck

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rycheck;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char alphabetMode : {kReduceToPurinesAndPyrimidines, 'x'}) {
        const std::string bases = modelBases(bytes, alphabetMode);
        const std::vector<std::string> words = genomeWords(bytes, alphabetMode);
        check(words.size() == (bases.size() < kWordLength ? 0 : bases.size() - kWordLength + 1));
        for (std::size_t i = 0; i < words.size(); ++i) {
            check(words[i].size() == kWordLength);
            check(words[i] == bases.substr(i, kWordLength));
            if (alphabetMode == kReduceToPurinesAndPyrimidines) {
                check(words[i].find_first_not_of(std::string{kPurine, kPyrimidine}) ==
                      std::string::npos);
            }
            if (i > 0) {
                check(words[i - 1].compare(1, kWordLength - 1, words[i], 0, kWordLength - 1) == 0);
            }
        }
    }
    return 0;
}
