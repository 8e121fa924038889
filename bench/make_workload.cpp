// Writes a genome_file.txt and a reads.txt for the benchmark, the same bytes
// for the same arguments on every machine (the generator is our own, not the
// standard library's, whose distributions differ between implementations).
//
//   make_workload --bases N --reads M [--mix random|hostile] [--seed S]
//                 [--crlf] [--lowercase-runs] OUTDIR
//
// The random mix: N random bases in lines of 60; of the reads 40 % are copies
// of genome windows of the word length (ten bases), 20 % random reads of that
// length, 20 % window prefixes of 2 bases to one less, and 20 % genome
// substrings from two bases longer (12) to 138 more (150), in shuffled
// order. The hostile mix: N bases of "A" only and M reads of "C", each as
// long as a word.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "input/sequence_input.h"

using rycheck::kWordLength;

namespace {

struct Options {
    std::uint64_t bases = 1000000;
    std::uint64_t reads = 100000;
    std::string mix = "random";
    std::uint64_t seed = 1;
    bool crlf = false;
    bool lowercaseRuns = false;
    std::string outdir;
};

// splitmix64: tiny, fast and fully specified.
std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t below(std::uint64_t& state, std::uint64_t bound) { return nextRandom(state) % bound; }

std::string makeGenome(const Options& options, std::uint64_t& state) {
    static const char kBases[] = "ACGT";
    std::string genome(options.bases, 'A');
    if (options.mix == "random") {
        for (char& base : genome) {
            base = kBases[below(state, 4)];
        }
    }
    if (options.lowercaseRuns) {
        for (std::size_t start = 0; start < genome.size(); start += 1000) {
            const std::size_t end = std::min(genome.size(), start + 1 + below(state, 500));
            std::transform(genome.begin() + static_cast<std::ptrdiff_t>(start),
                           genome.begin() + static_cast<std::ptrdiff_t>(end),
                           genome.begin() + static_cast<std::ptrdiff_t>(start),
                           [](char c) { return static_cast<char>(c - 'A' + 'a'); });
        }
    }
    return genome;
}

std::string makeRead(const std::string& genome, std::uint64_t& state) {
    static const char kBases[] = "ACGT";
    const auto piece = [&](std::uint64_t length) {
        length = std::min<std::uint64_t>(length, genome.size());
        return genome.substr(below(state, genome.size() - length + 1), length);
    };
    const std::uint64_t kind = below(state, 10);
    if (kind < 4) {
        return piece(kWordLength);
    }
    if (kind < 6) {
        std::string read(kWordLength, 'A');
        for (char& base : read) {
            base = kBases[below(state, 4)];
        }
        return read;
    }
    if (kind < 8) {
        return piece(2 + below(state, kWordLength - 2));
    }
    return piece(kWordLength + 2 + below(state, 139));
}

std::vector<std::string> makeReads(const Options& options, const std::string& genome,
                                   std::uint64_t& state) {
    std::vector<std::string> reads;
    reads.reserve(options.reads);
    for (std::uint64_t i = 0; i < options.reads; ++i) {
        reads.push_back(options.mix == "random" ? makeRead(genome, state)
                                                : std::string(kWordLength, 'C'));
    }
    // Fisher-Yates with our own generator, for the same order everywhere.
    for (std::size_t i = reads.size(); i > 1; --i) {
        std::swap(reads[i - 1], reads[below(state, i)]);
    }
    return reads;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines,
                const char* lineEnd) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) {
        out << line << lineEnd;
    }
}

std::vector<std::string> inColumns(const std::string& genome, std::size_t width) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < genome.size(); start += width) {
        lines.push_back(genome.substr(start, width));
    }
    return lines;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--bases" && hasValue) {
            options.bases = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--reads" && hasValue) {
            options.reads = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--mix" && hasValue) {
            options.mix = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--crlf") {
            options.crlf = true;
        } else if (arg == "--lowercase-runs") {
            options.lowercaseRuns = true;
        } else if (options.outdir.empty() && arg.rfind("--", 0) != 0) {
            options.outdir = arg;
        } else {
            return false;
        }
    }
    return !options.outdir.empty() && (options.mix == "random" || options.mix == "hostile") &&
           options.bases > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(
            "usage: make_workload --bases N --reads M [--mix random|hostile] [--seed S]"
            " [--crlf] [--lowercase-runs] OUTDIR\n",
            stderr);
        return 2;
    }
    std::uint64_t state = options.seed;
    const std::string genome = makeGenome(options, state);
    const char* lineEnd = options.crlf ? "\r\n" : "\n";
    writeLines(options.outdir + "/genome_file.txt", inColumns(genome, 60), lineEnd);
    writeLines(options.outdir + "/reads.txt", makeReads(options, genome, state), lineEnd);
    return 0;
}
