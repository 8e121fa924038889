// rycheck: lists the ten-symbol words of "genome_file.txt", indexes them in
// the purine-pyrimidine tree and reports, for every line of "reads.txt",
// whether a plain scan and the tree find it. Arguments are ignored.

#include <memory>
#include <string>
#include <vector>

#include "app/read_report.h"
#include "index/word_tree.h"
#include "input/sequence_input.h"
#include "platform/key_wait.h"
#include "platform/out_of_memory.h"
#include "platform/standard_output.h"
#include "texts/program_texts.h"

namespace {

constexpr char kReduceToPurinesAndPyrimidines = 'B';

}  // namespace

int main() {
    endRunWhenMemoryRunsOut(texts::kNotEnoughMemory.data());

    std::vector<std::string> words;
    const std::string genome_file_name = "genome_file.txt";
    if (!readGenomeFile(genome_file_name, words, kReduceToPurinesAndPyrimidines)) {
        return 1;
    }
    printWords(words);

    const std::vector<std::string> distinct = distinctWords(words);
    const std::vector<PackedWord> reference = packWords(distinct);
    // Released by freeTree on every way out of main.
    const std::unique_ptr<TreeNode, void (*)(TreeNode*)> root(buildTree(distinct), freeTree);

    std::vector<std::string> reads;
    const std::string reads_file_name = "reads.txt";
    if (!readReadsFile(reads_file_name, reads, kReduceToPurinesAndPyrimidines)) {
        return 1;
    }
    printReport(reads, reference, root.get());

    // A report that never reached its destination is no success.
    if (!flushOutput()) {
        return 1;
    }
    waitForKeyPress();
    return 0;
}
