// rycheck: lists the ten-symbol words of "genome_file.txt", indexes them in
// the purine-pyrimidine tree and reports, for every line of "reads.txt",
// whether a plain scan and the tree find it. Arguments are ignored.

#include <string>
#include <vector>

#include "app/read_report.h"
#include "index/word_tree.h"
#include "input/sequence_input.h"
#include "platform/key_wait.h"
#include "platform/out_of_memory.h"
#include "platform/standard_output.h"
#include "texts/program_texts.h"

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
    const OwnedTree root = ownTree(buildTree(distinct));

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
