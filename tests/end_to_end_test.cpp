// Runs the built program on small files and compares its whole output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "expected_output.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

namespace {

// How an input file stands in the run's folder: absent, a folder in its
// place, or a file with the given text.
struct Input {
    enum Kind { kAbsent, kFolder, kText } kind;
    std::string text;
};
const Input kAbsent = {Input::kAbsent, ""};
const Input kFolder = {Input::kFolder, ""};
Input text(std::string bytes) { return {Input::kText, std::move(bytes)}; }

struct RunCase {
    const char* name;
    Input genome;
    Input reads;
    std::string output;
    int status;
};

const RunCase kRunCases[] = {
    {"worked example", text(kWorkedGenome), text(kWorkedReads), kWorkedOutput, 0},
    {"no genome file", kAbsent, text(kWorkedReads), kNoGenomeMessage, 1},
    {"folder in place of the genome file", kFolder, text(kWorkedReads), kNoGenomeMessage, 1},
    {"no genome file and no reads file", kAbsent, kAbsent, kNoGenomeMessage, 1},
    {"no reads file", text(kWorkedGenome), kAbsent, kWorkedListing + kNoReadsMessage, 1},
    {"folder in place of the reads file", text(kWorkedGenome), kFolder,
     kWorkedListing + kNoReadsMessage, 1},
    {"empty reads file", text(kWorkedGenome), text(""), kWorkedListing, 0},
    {"genome shorter than a word", text("ACGTACGTA\n"), text("AC\nACGTACGTA\n"),
     countLine(0) + report(ry("ry"), false, false) + report(ry("ryryryryr"), false, false), 0},
    {"empty line among the reads", text(kWorkedGenome), text("yy\n\nAACCGGTTAA"),
     workedRun({ry("yy"), "", ry("rryyrryyrr")}), 0},
    // A scan or a tree that ignored a word's last symbol would find these.
    {"reads that differ from a word in its last symbol only", text(kWorkedGenome),
     text("AACCGGTTAC\nACCGGTTAAA\n"), workedRun({ry("rryyrryyry"), ry("ryyrryyrrr")}), 0},
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

void place(const ScratchDir& dir, const char* name, const Input& input, bool crlf) {
    if (input.kind == Input::kFolder) {
        std::filesystem::create_directory(dir.path / name);
    } else if (input.kind == Input::kText) {
        dir.write(name, crlf ? withCrlf(input.text) : input.text);
    }
}

// Each case of the table, once with LF and once with CR LF line ends.
class WholeRun : public testing::TestWithParam<std::tuple<RunCase, bool>> {};

TEST_P(WholeRun, GivesItsOutputAndStatus) {
    const auto& [c, crlf] = GetParam();
    const ScratchDir dir;
    place(dir, "genome_file.txt", c.genome, crlf);
    place(dir, "reads.txt", c.reads, crlf);
    const RunResult run = runRycheck(dir);
    EXPECT_EQ(run.output, c.output) << run.command;
    EXPECT_EQ(run.status, c.status) << run.command;
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, WholeRun,
                         testing::Combine(testing::ValuesIn(kRunCases), testing::Bool()),
                         nameOfCaseAndLineEnd<RunCase>);

#ifdef _WIN32
// On Windows the run ends with the command processor's "pause" only in a
// console: through a pipe, its output ends with the report, whatever the
// input is. (Elsewhere the key wait's own tests cover the terminal.)
TEST(EndToEnd, PipedOutputHasNoPromptAtItsEnd) {
    const ScratchDir dir(kWorkedGenome, kWorkedReads);
    for (const bool inputFromTest : {false, true}) {
        const RunResult run =
            runRycheck(dir, {.inputFromTest = inputFromTest, .outputToPipe = true});
        EXPECT_EQ(run.status, 0) << run.command;
        EXPECT_EQ(run.output, kWorkedOutput) << run.command;
    }
}
#endif

// The model that works most expected outputs out gives the worked example
// as it is written out.
TEST(EndToEnd, TheModelGivesTheWorkedExample) {
    EXPECT_EQ(outputFor(kWorkedBases, kWorkedReadLines), kWorkedOutput);
}

// The shipped examples, with LF and with CR LF line ends, give one and the
// same report, byte for byte the one kept in tests/data, on every platform;
// and that one is the model's.
TEST(EndToEnd, ExamplesGiveTheSameReportInBothLineEnds) {
    const std::string genome = readWholeFile(nativePath(RYCHECK_EXAMPLES "/genome_file.txt"));
    const std::string reads = readWholeFile(nativePath(RYCHECK_EXAMPLES "/reads.txt"));
    const std::string expected =
        readWholeFile(nativePath(RYCHECK_TEST_DATA "/examples_output.txt"));
    ASSERT_FALSE(genome.empty() || reads.empty() || expected.empty());
    std::string bases;
    std::copy_if(genome.begin(), genome.end(), std::back_inserter(bases),
                 [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; });
    std::vector<std::string> readLines;
    std::istringstream lines(reads);
    for (std::string line; std::getline(lines, line);) {
        readLines.push_back(line);
    }
    EXPECT_TRUE(sameText(outputFor(bases, readLines), expected))
        << "tests/data/examples_output.txt";
    for (const bool crlf : {false, true}) {
        const ScratchDir dir(crlf ? withCrlf(genome) : genome, crlf ? withCrlf(reads) : reads);
        const RunResult run = runRycheck(dir);
        EXPECT_EQ(run.output, expected) << (crlf ? "CRLF" : "LF") << "\n  command: " << run.command;
        EXPECT_EQ(run.status, 0);
    }
}

}  // namespace
