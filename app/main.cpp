// rycheck: lists the words (kWordLength symbols each) of "genome_file.txt",
// indexes them in the purine-pyrimidine tree and reports, for every line of
// "reads.txt", whether a plain scan and the tree find it. Arguments are
// ignored; the person at the terminal is told so on standard error.

#include <string>
#include <vector>

#include "app/read_report.h"
#include "index/word_tree.h"
#include "input/sequence_input.h"
#include "platform/key_wait.h"
#include "platform/out_of_memory.h"
#include "platform/standard_error.h"
#include "platform/standard_output.h"
#include "platform/text_file.h"
#include "texts/program_texts.h"

namespace rycheck {
namespace {

// The status of a run that ends here. Output that never reached its
// destination makes any run a failed one, and its reason is told.
int endOfRun(int status) {
    if (!flushOutput()) {
        tellAnyWriteError();
        return 1;
    }
    return status;
}

// The end of the run's work, complete or not: the hints come again where the
// output may have scrolled them away, then the status as endOfRun has it.
int endOfWork(int status) {
    tellHintsAgainOnTheTerminal();
    return endOfRun(status);
}

}  // namespace
}  // namespace rycheck

int main(int argc, char** /*argv*/) {
    using namespace rycheck;
    endRunWhenMemoryRunsOut(texts::kNotEnoughMemory.data());

    const std::string genome_file_name = "genome_file.txt";
    const std::string reads_file_name = "reads.txt";
    if (argc > 1) {
        tellUser(texts::kArgumentsIgnored,
                 {RYCHECK_VERSION, genome_file_name, reads_file_name, currentFolder()});
    }

    std::vector<std::string> words;
    if (!readGenomeFile(genome_file_name, words, kReduceToPurinesAndPyrimidines)) {
        return endOfWork(1);
    }
    printWords(words);

    const std::vector<std::string> distinct = distinctWords(words);
    const std::vector<PackedWord> reference = packWords(distinct);
    const OwnedTree root = ownTree(buildTree(distinct));

    std::vector<std::string> reads;
    if (!readReadsFile(reads_file_name, reads, kReduceToPurinesAndPyrimidines)) {
        return endOfWork(1);
    }
    printReport(reads, reference, root.get());

    if (endOfWork(0) != 0) {
        return 1;
    }
    waitForKeyPress();
    // The wait's own writes, the prompt and its line ends, are output too.
    return endOfRun(0);
}
