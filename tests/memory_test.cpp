// Inputs too large for the memory the run may have, and one long read that
// fits in twice its length: each run ends with its stated outcome, however
// far it got.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "case_name.h"
#include "expected_output.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#ifndef _WIN32
#include <cstdint>
#include <limits>
#endif

namespace {

#ifndef _WIN32

// A file may claim more bytes than any memory holds: a sparse one, of the
// largest size a file may have (an anonymous file in memory allows it; most
// disk file systems stop far below), linked into the run's folder.
struct SparseCase {
    const char* name;
    const char* file;
    std::uintmax_t size;
    const std::string& output;
};

void PrintTo(const SparseCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uintmax_t kLargestFile = std::numeric_limits<std::int64_t>::max();
const std::string kListingThenReadsTooLarge = kWorkedListing + kReadsTooLargeMessage;

const SparseCase kSparseCases[] = {
    {"genome of the largest size", "genome_file.txt", kLargestFile, kGenomeTooLargeMessage},
    {"genome of half that and one", "genome_file.txt", kLargestFile / 2 + 1,
     kGenomeTooLargeMessage},
    {"reads of the largest size", "reads.txt", kLargestFile, kListingThenReadsTooLarge},
};

class SparseFile : public testing::TestWithParam<SparseCase> {};

TEST_P(SparseFile, LargerThanAnyMemoryEndsTheRunWithItsMessage) {
#ifdef RYCHECK_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator reports an impossible request itself";
#endif
    const SparseCase& c = GetParam();
    const ScratchDir dir(kWorkedGenome, "ACC\n");
#ifdef __linux__
    const SparseLink sparse(dir, c.file, c.size);
    if (!sparse.made) {
        GTEST_SKIP() << sparse.whyNot;
    }
#else
    GTEST_SKIP() << "a sparse file in memory needs Linux's memfd_create";
#endif
    const RunResult run = runRycheck(dir, {.seconds = 20});
    EXPECT_EQ(run.status, 1) << run.command;
    EXPECT_EQ(run.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(HostileInput, SparseFile, testing::ValuesIn(kSparseCases),
                         nameOfCase<SparseCase>);

// The address-space limit of the cases below.
constexpr std::size_t kLimit = std::size_t{1} << 30;
constexpr std::size_t kReadsOverTheLimit = kLimit / 4 * 5 / sizeof(std::string);

struct MemoryCase {
    const char* name;
    Texts (*make)();
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

const MemoryCase kMemoryCases[] = {
    {"genome of 48 Mi bases",
     [] {
         return Texts{std::string(std::size_t{48} << 20, 'A'), "ACC\n", kGenomeTooLargeMessage};
     }},
    // A read's place in the list is one std::string, whose size is the C++
    // library's (32 bytes in GCC's libstdc++, 24 in LLVM's libc++): so many
    // that the list alone would take a quarter more than the limit.
    {"empty reads whose list alone exceeds the limit",
     [] {
         return Texts{kWorkedGenome, std::string(kReadsOverTheLimit, '\n'),
                      kWorkedListing + kReadsTooLargeMessage};
     }},
};

// Under an address-space limit of 1 GiB.
class TooLargeForMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(TooLargeForMemory, EndsTheRunWithItsMessage) {
    if (const char* why = whyNoAddressSpaceLimit()) {
        GTEST_SKIP() << why;
    }
    const Texts texts = GetParam().make();
    const ScratchDir dir(texts.genome, texts.reads);
    const RunResult run = runRycheck(dir, {.addressSpaceLimit = kLimit, .seconds = 60});
    EXPECT_EQ(run.status, 1) << run.command;
    EXPECT_TRUE(sameText(run.output, texts.output));
}

INSTANTIATE_TEST_SUITE_P(HostileInput, TooLargeForMemory, testing::ValuesIn(kMemoryCases),
                         nameOfCase<MemoryCase>);

// The list of reads is sized once, from the number of lines, so that the
// README's one std::string or so per read holds (32 bytes in libstdc++, 24
// in libc++): 8 Mi empty reads complete in the list's size and 64 MiB more
// of address space (320 MiB with libstdc++), where a list that grew by
// doubling would need half the list's size more (about 400 MiB). The report goes
// to the null device.
TEST(HostileInput, ManyReadsCompleteInAboutOneStringEach) {
    if (const char* why = whyNoAddressSpaceLimit()) {
        GTEST_SKIP() << why;
    }
    const std::size_t reads = std::size_t{8} << 20;
    const std::size_t limit = reads * sizeof(std::string) + (std::size_t{64} << 20);
    const ScratchDir dir("A\n", std::string(reads, '\n'));
    const RunResult run = runRycheck(dir, {.outputPath = "/dev/null", .addressSpaceLimit = limit});
    EXPECT_EQ(run.status, 0) << run.command;
}

// A read needs about twice its length: its line in the file's text and the
// read itself, while the file is loaded; its report line goes out without a
// copy of it. So a read of 64 MiB completes in 200 MiB of address space (a
// small run takes about 8 MiB), where a copy of its report line in the
// output buffer, which grows by doubling, would take 256 MiB more.
TEST(HostileInput, LongReadCompletesInTwiceItsLength) {
    if (const char* why = whyNoAddressSpaceLimit()) {
        GTEST_SKIP() << why;
    }
    const std::size_t length = std::size_t{64} << 20;
    const ScratchDir dir(kWorkedGenome, std::string(length, 'C'));
    const RunResult run = runRycheck(dir, {.addressSpaceLimit = std::size_t{200} << 20});
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_TRUE(
        sameText(run.output,
                 kWorkedListing + report(std::string(length, rycheck::kPyrimidine), false, false)));
}

#endif

}  // namespace
