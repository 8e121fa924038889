// The stages of a run one at a time, on inputs of the size that matters.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/read_report.h"
#include "index/word_tree.h"
#include "input/sequence_input.h"
#include "platform/standard_output.h"
#include "tests/harness/test_data.h"

namespace rycheck {
namespace {

std::uint64_t nextRandom(std::uint64_t& state) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
}

std::string randomBases(std::size_t count, std::uint64_t seed, std::size_t lineWidth = 0) {
    static const char kBases[] = "ACGT";
    std::string bases;
    for (std::size_t i = 0; i < count; ++i) {
        bases += kBases[nextRandom(seed) % 4];
        if (lineWidth != 0 && i % lineWidth == lineWidth - 1) {
            bases += '\n';
        }
    }
    return bases;
}

void cutWordsFromOneMebibyte(benchmark::State& state) {
    const std::string text = randomBases(std::size_t{1} << 20, 1, 60);
    for (auto _ : state) {
        benchmark::DoNotOptimize(genomeWords(text, kReduceToPurinesAndPyrimidines));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(cutWordsFromOneMebibyte)->Unit(benchmark::kMillisecond);

void readOneHundredThousandLines(benchmark::State& state) {
    std::string text;
    std::uint64_t seed = 2;
    for (int i = 0; i < 100000; ++i) {
        text += randomBases(2 + nextRandom(seed) % 40, seed) + "\n";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readsFromText(text, kReduceToPurinesAndPyrimidines));
    }
}
BENCHMARK(readOneHundredThousandLines)->Unit(benchmark::kMillisecond);

void buildTreeFromOneMillionWords(benchmark::State& state) {
    const std::vector<std::string> words =
        genomeWords(randomBases(1000009, 3), kReduceToPurinesAndPyrimidines);
    for (auto _ : state) {
        TreeNode* root = buildTree(words);
        benchmark::DoNotOptimize(root);
        freeTree(root);
    }
}
BENCHMARK(buildTreeFromOneMillionWords)->Unit(benchmark::kMillisecond);

void distinctWordsOfOneMillion(benchmark::State& state) {
    const std::vector<std::string> words =
        genomeWords(randomBases(1000009, 3), kReduceToPurinesAndPyrimidines);
    for (auto _ : state) {
        benchmark::DoNotOptimize(distinctWords(words));
    }
}
BENCHMARK(distinctWordsOfOneMillion)->Unit(benchmark::kMillisecond);

void findReadInFullTree(benchmark::State& state) {
    const std::vector<std::string> words = allRyWords();
    TreeNode* root = buildTree(words);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(findRead(root, words[next++ % words.size()]));
    }
    freeTree(root);
}
BENCHMARK(findReadInFullTree);

// The reference scan over every distinct word there can be: the last one is
// the worst case for a present read, and an absent read of the word length,
// which differs from a word in its last symbol only, is compared with every
// entry.
void containsWordOverAllWords(benchmark::State& state, bool present) {
    const std::vector<std::string> words = allRyWords();
    const std::vector<PackedWord> packed = packWords(words);
    const std::string read =
        present ? words.back() : words.front().substr(0, kWordLength - 1) + "a";
    for (auto _ : state) {
        benchmark::DoNotOptimize(containsWord(packed, read));
    }
}
BENCHMARK_CAPTURE(containsWordOverAllWords, present_last, true);
BENCHMARK_CAPTURE(containsWordOverAllWords, absent, false);

// The report's loop as W2 runs it, over the words of a genome of 10^6 bases
// and reads mixed as the workloads' are: the scan, the tree and the output's
// pieces together, since a change to how they are put together (the scan
// called or built into the loop, where its code falls) shows in none of the
// stages timed alone. The report goes to /dev/null: standard output is the
// benchmark's own table.
void printReportOfOneHundredThousandReads(benchmark::State& state) {
    const std::string genome = randomBases(1000009, 4);
    const std::vector<std::string> distinct =
        distinctWords(genomeWords(genome, kReduceToPurinesAndPyrimidines));
    const std::vector<PackedWord> packed = packWords(distinct);
    TreeNode* root = buildTree(distinct);
    std::string readsText;
    std::uint64_t seed = 5;
    for (int i = 0; i < 100000; ++i) {
        const std::size_t kind = nextRandom(seed) % 5;
        const std::size_t length = kind < 3    ? kWordLength
                                   : kind == 3 ? 2 + nextRandom(seed) % (kWordLength - 2)
                                               : kWordLength + 2 + nextRandom(seed) % 139;
        if (kind == 2) {
            readsText += randomBases(length, nextRandom(seed));
        } else {
            readsText += genome.substr(nextRandom(seed) % (genome.size() - length), length);
        }
        readsText += '\n';
    }
    const std::vector<std::string> reads = readsFromText(readsText, kReduceToPurinesAndPyrimidines);

    std::cout.flush();
    std::fflush(stdout);
    const int savedOutput = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    const bool sunk = savedOutput >= 0 && sink >= 0 && dup2(sink, STDOUT_FILENO) >= 0;
    if (sunk) {
        for (auto _ : state) {
            printReport(reads, packed, root);
            handOverOutput();
        }
        dup2(savedOutput, STDOUT_FILENO);
    } else {
        state.SkipWithError("standard output could not be sent to /dev/null");
    }
    if (savedOutput >= 0) {
        close(savedOutput);
    }
    if (sink >= 0) {
        close(sink);
    }
    freeTree(root);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reads.size()));
}
BENCHMARK(printReportOfOneHundredThousandReads)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rycheck
