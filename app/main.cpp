// rycheck: lists the words (kWordLength symbols each) of "genome_file.txt",
// indexes them in the purine-pyrimidine tree and reports, for every line of
// "reads.txt", whether a plain scan and the tree find it. It takes no
// arguments: any given are ignored.

#include <string>
#include <vector>

#include "app/read_report.h"
#include "index/word_tree.h"
#include "input/sequence_input.h"
#include "platform/key_wait.h"
#include "platform/out_of_memory.h"
#include "platform/standard_output.h"
#include "texts/program_texts.h"

namespace rycheck {
namespace {

// The status of a run that ends here: output that never reached its
// destination makes any run a failed one.
int endOfRun(int status) { return flushOutput() ? status : 1; }

}  // namespace
}  // namespace rycheck

int main() {
    using namespace rycheck;
    endRunWhenMemoryRunsOut(texts::kNotEnoughMemory.data());

    const std::string genome_file_name = "genome_file.txt";
    const std::string reads_file_name = "reads.txt";

    std::vector<std::string> words;
    if (!readGenomeFile(genome_file_name, words, kReduceToPurinesAndPyrimidines)) {
        return endOfRun(1);
    }
    printWords(words);

    const std::vector<std::string> distinct = distinctWords(words);
    const std::vector<PackedWord> reference = packWords(distinct);
    TreeNode* root = buildTree(distinct);

    std::vector<std::string> reads;
    if (!readReadsFile(reads_file_name, reads, kReduceToPurinesAndPyrimidines)) {
        // Released here too, though the run ends: a leak checker's run
        // stays clean.
        freeTree(root);
        return endOfRun(1);
    }
    printReport(reads, reference, root);
    freeTree(root);

    if (endOfRun(0) != 0) {
        return 1;
    }
    waitForKeyPress();
    // The wait's own writes, the prompt and its line ends, are output too.
    return endOfRun(0);
}
