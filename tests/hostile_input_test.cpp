// Bytes that a careful user would not write but a file can hold: every one
// has a stated outcome, checked on the built program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "case_name.h"
#include "expected_output.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

namespace rycheck {
namespace {

using namespace std::string_literals;

// Defined above kHostileCases because that array copies it during start-up, and objects of one
// file are initialized in the order of their definition.
const std::string kNoWords = countLine(0);

// The texts are std::string, not C strings, so that a zero byte inside them is kept. `output` is
// everything the run must print, compared byte for byte.
struct HostileCase {
    const char* name;
    std::string genome;
    std::string reads;
    std::string output;
};

// Any byte but A and G reduces to y, so AG, 0, 0x80, 0xff, AGAGA give the one word rryyyrrrrr; yy
// occurs inside it but starts no word, so it is not found. Byte 26 ends a file: a line begun
// before it still counts as a read, but none is added when it follows a line end. The genome drops
// each CR, whereas a read loses only one directly before its LF: "ACC\rA\r" is the single read
// ryyyry, and "ACC\r\r\n" is ryyy.
const HostileCase kHostileCases[] = {
    {"zero bytes and bytes of 128 and above",
     "AG\0\x80\xff"
     "AGAGA\n"s,
     "AG\0\n\x80\xff\n"s,
     listing({ry("rryyyrrrrr")}) + report(ry("rry"), false, true) + report(ry("yy"), false, false)},
    {"byte 26 first", "\x1a" + kWorkedGenome,
     "\x1a"
     "AC\n",
     kNoWords},
    {"byte 26 inside a line",
     kWorkedBases + "\x1a"
                    "GGGG\n",
     "AACCG\x1a"
     "GG\nAC\n",
     workedRun({ry("rryyr")})},
    {"byte 26 after the last line end", kWorkedGenome + "\x1a",
     "AC\n\x1a"
     "AC\n",
     workedRun({ry("ry")})},
    {"CR-only line ends", "AACCGG\rTTAACC\r", "ACC\rA\r", workedRun({ry("ryyyry")})},
    {"CR CR LF", "AACCGG\r\r\nTTAACC\r\r\n", "ACC\r\r\nA\r\r\n", workedRun({ry("ryyy"), ry("ry")})},
};

// googletest finds this by argument-dependent lookup, so it stays in the namespace of HostileCase;
// without it a failure would dump the struct's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, HasItsStatedOutput) {
    const HostileCase& c = GetParam();
    const ScratchDir dir(c.genome, c.reads);
    const RunResult run = runRycheck(dir);
    EXPECT_EQ(run.output, c.output) << run.command;
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(HostileInput, HostileFile, testing::ValuesIn(kHostileCases),
                         nameOfCase<HostileCase>);

#ifndef _WIN32

// Root reads every file: the program then runs as "nobody", to whom the
// folder is open and only the one file is closed.
class UnreadableInput : public testing::TestWithParam<const char*> {};

TEST_P(UnreadableInput, IsReportedLikeAMissingOne) {
    const std::string unreadable = GetParam();
    const ScratchDir dir(kWorkedGenome, "AC\n");
    using std::filesystem::perms;
    const perms readable = perms::owner_read | perms::group_read | perms::others_read;
    const perms enterable = perms::owner_exec | perms::group_exec | perms::others_exec;
    // The owner keeps write permission, which ScratchDir needs to remove the files afterwards.
    std::filesystem::permissions(dir.path, readable | enterable | perms::owner_write);
    std::filesystem::permissions(dir.path / "genome_file.txt", readable);
    std::filesystem::permissions(dir.path / "reads.txt", readable);
    std::filesystem::permissions(dir.path / unreadable, perms::none);
    const RunResult run = runRycheck(dir, {.unprivileged = true});
    EXPECT_EQ(run.status, 1) << run.command;
    // The listing is printed before the reads are opened, so a closed reads.txt still leaves it
    // ahead of the message, while a closed genome leaves the message alone.
    EXPECT_EQ(run.output,
              unreadable == "reads.txt" ? kWorkedListing + kNoReadsMessage : kNoGenomeMessage);
}

// A test name may hold only letters, digits and underscores, so the dot in a file name cannot
// stay.
INSTANTIATE_TEST_SUITE_P(HostileInput, UnreadableInput,
                         testing::Values("genome_file.txt", "reads.txt"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                             return caseName(tested.param);
                         });

#endif

TEST(HostileInput, LongReadLineAndMillionEmptyLines) {
    const std::string longLine(std::size_t{16} << 20, 'A');
    const ScratchDir dir(kWorkedGenome, longLine + "\n" + std::string(1000000, '\n'));
    // The first line feed ends the long line, so exactly the million that follow are empty reads,
    // each with its own report.
    std::string expected =
        kWorkedListing + report(std::string(longLine.size(), kPurine), false, false);
    const std::string emptyRead = report("", false, false);
    for (int i = 0; i < 1000000; ++i) {
        expected += emptyRead;
    }
    const RunResult run = runRycheck(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(sameText(run.output, expected));
}

// A listing that spans hundreds of output chunks and several of the reader's
// blocks, checked against the words computed here, in two layouts of the
// same bases: one line, and CR LF lines of 60.
class LongGenome : public testing::TestWithParam<bool> {};

TEST_P(LongGenome, ListsEveryWindow) {
    const std::string bases = scrambledBases(std::size_t{4} << 20);
    // Cut from the bases themselves, so it is one of the listed words and must be reported as both
    // a whole word and found.
    const std::string read = bases.substr(1000, kWordLength);
    std::string genome = bases;
    if (GetParam()) {
        genome.clear();
        // substr clips the last line: 4194304 bases make 69905 full lines and one of 4.
        for (std::size_t start = 0; start < bases.size(); start += 60) {
            genome += bases.substr(start, 60) + "\r\n";
        }
    }
    const ScratchDir dir(genome, read + "\n");
    const RunResult run = runRycheck(dir);
    EXPECT_EQ(run.status, 0) << run.command;
    // The expected listing comes from the unbroken bases in both layouts, so words must run on
    // across line ends.
    EXPECT_TRUE(sameText(run.output, listingOf(bases) + report(reduced(read), true, true)));
}

INSTANTIATE_TEST_SUITE_P(HostileInput, LongGenome, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& tested) {
                             return std::string(tested.param ? "InCrLfLinesOf60" : "OnOneLine");
                         });

}  // namespace
}  // namespace rycheck
