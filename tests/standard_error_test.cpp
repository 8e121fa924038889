// Runs where a user might look for a line on standard error: arguments, a
// file that cannot be read, an output that cannot be written, memory that
// runs out, an input of another kind, a folder whose name would drive a
// terminal. rycheck tells each on standard output and by its status alone.
// The harness fails every run that writes on standard error
// (run_program.h), these and all others, so each case here checks its
// output against the model and its status.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "expected_output.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;

struct QuietCase {
    const char* name;
    Texts (*make)();
    const char* notThere = nullptr;  // an input that is missing, or a folder
    bool folderInItsPlace = false;
    std::string folderEnd = {};  // how the name of the run's folder ends
    RunOptions options = {};     // an output to /dev/full is not checked
    int status = 0;
    bool needsAddressSpaceLimit = false;
};

void PrintTo(const QuietCase& c, std::ostream* out) { *out << c.name; }

Texts worked() { return {kWorkedGenome, kWorkedReads, kWorkedOutput}; }

// The worked example's files, the genome's or the reads' taken away after,
// and what a run in their folder owes.
Texts withoutGenome() { return {"", kWorkedReads, kNoGenomeMessage}; }

// Files that start as their kind does, read as bases and reads like any
// other.
Texts compressed() {
    const std::string genome = "\x1f\x8b\x08\0\x12\x34\x56\x78\0\x03"s + kWorkedBases;
    const std::string firstRead = "BZh91AY&SY\x8a\x2b";
    return {genome, firstRead + "\nACC\n", outputFor(genome, {firstRead, "ACC"})};
}
Texts utf16Reads() {
    const std::string firstRead = "\xff\xfe"s + "A\0C\0C\0\r\0"s;
    return {kWorkedGenome, firstRead + "\n\0"s, outputFor(kWorkedBases, {firstRead, "\0"s})};
}

#ifndef _WIN32
Texts withoutReads() { return {kWorkedGenome, "", kWorkedListing + kNoReadsMessage}; }

// A genome of 48 Mi bases, too large for 1 GiB of address space and less.
Texts genomeTooLarge() {
    return {std::string(std::size_t{48} << 20, 'A'), "ACC\n", kGenomeTooLargeMessage};
}
#endif

const QuietCase kQuietCases[] = {
    {.name = "arguments that ask for help and the version",
     .make = worked,
     .options = {.arguments = {"--help", "--version", "-h"}}},
    {.name = "arguments and no genome file",
     .make = withoutGenome,
     .notThere = "genome_file.txt",
     .options = {.arguments = {"genome.fa", "reads.fq"}},
     .status = 1},
    {.name = "a folder in place of the genome file",
     .make = withoutGenome,
     .notThere = "genome_file.txt",
     .folderInItsPlace = true,
     .status = 1},
    {.name = "a gzip genome and bzip2 reads", .make = compressed},
    {.name = "reads in UTF-16 with a byte order mark", .make = utf16Reads},
#ifndef _WIN32
    // ESC ] 0 ; ... BEL would set the terminal's title, ESC [ 2 J and the C1
    // control CSI (C2 9B in UTF-8) followed by 2 J clear its screen.
    {.name = "no reads file, in a folder named with ESC and C1 bytes",
     .make = withoutReads,
     .notThere = "reads.txt",
     .folderEnd = "-\x1b]0;title\x07\x1b[2J\xc2\x9b"s + "2J",
     .status = 1},
    {.name = "output to a full device",
     .make = worked,
     .options = {.outputPath = "/dev/full"},
     .status = 1},
    {.name = "memory that runs out with the output to a full device",
     .make = genomeTooLarge,
     .options = {.outputPath = "/dev/full", .addressSpaceLimit = std::size_t{1} << 30},
     .status = 1,
     .needsAddressSpaceLimit = true},
    // At each limit the genome runs out at another step of its loading: as
    // its file is read, or as its words are cut.
    {.name = "memory that runs out at 16 MiB",
     .make = genomeTooLarge,
     .options = {.addressSpaceLimit = std::size_t{16} << 20},
     .status = 1,
     .needsAddressSpaceLimit = true},
    {.name = "memory that runs out at 256 MiB",
     .make = genomeTooLarge,
     .options = {.addressSpaceLimit = std::size_t{256} << 20},
     .status = 1,
     .needsAddressSpaceLimit = true},
#endif
};

class StandardError : public testing::TestWithParam<QuietCase> {};

TEST_P(StandardError, StaysEmptyAndTheOutputAndStatusAreTheModels) {
    const QuietCase& c = GetParam();
    if (const char* why = whyNoAddressSpaceLimit(); why != nullptr && c.needsAddressSpaceLimit) {
        GTEST_SKIP() << why;
    }
    const Texts texts = c.make();
    const ScratchDir dir(c.folderEnd);
    dir.write("genome_file.txt", texts.genome);
    dir.write("reads.txt", texts.reads);
    if (c.notThere != nullptr) {
        std::filesystem::remove(dir.path / c.notThere);
        if (c.folderInItsPlace) {
            std::filesystem::create_directory(dir.path / c.notThere);
        }
    }
    RunOptions options = c.options;
    options.seconds = 60;
    const RunResult run = runRycheck(dir, options);
    EXPECT_EQ(run.status, c.status) << run.command;
    if (options.outputPath.empty()) {
        EXPECT_TRUE(sameText(run.output, texts.output)) << run.command;
    }
}

INSTANTIATE_TEST_SUITE_P(NothingOnStandardError, StandardError, testing::ValuesIn(kQuietCases),
                         nameOfCase<QuietCase>);

}  // namespace
