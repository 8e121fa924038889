// Inputs that a careful user would not write but a file can hold: every one
// has a stated outcome, checked on the built program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <limits>
#include <thread>
#endif

namespace {

using namespace std::string_literals;

const std::string kNoWords = "Vector total size is: 0\n";

std::string report(const std::string& read, bool expected, bool actual) {
    return "Genome: " + read +
           (expected ? "[Expected Result = FOUND]" : "[Expected Result = NOT FOUND]") +
           (actual ? "[Actual Result = FOUND]" : "[Actual Result = NOT FOUND]") + "\n";
}

// Compares two long texts; on a difference, shows the line around the first
// differing byte of each.
::testing::AssertionResult sameText(std::string_view actual, std::string_view expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t lineStart = expected.rfind('\n', at);
    const std::size_t from =
        lineStart == std::string_view::npos || lineStart == at ? at : lineStart + 1;
    return ::testing::AssertionFailure()
           << "first difference at byte " << at << " of " << actual.size() << " (expected "
           << expected.size() << "):\n  actual:   " << actual.substr(from, 40)
           << "\n  expected: " << expected.substr(from, 40);
}

// What a case writes and what the program owes it. Large ones are made only
// when the case runs: every test process registers every case.
struct Texts {
    std::string genome;
    std::string reads;
    std::string output;
};

struct HostileCase {
    const char* name;
    std::string genome;
    std::string reads;
    std::string output;
};

const HostileCase kHostileCases[] = {
    {"zero bytes and bytes of 128 and above",
     "AG\0\x80\xff"
     "AGAGA\n"s,
     "AG\0\n\x80\xff\n"s,
     "rryyyrrrrr\nVector total size is: 1\n" + report("rry", false, true) +
         report("yy", false, false)},
    {"byte 26 first", "\x1a" + kWorkedGenome,
     "\x1a"
     "AC\n",
     kNoWords},
    {"byte 26 inside a line",
     "AACCGGTTAACC\x1a"
     "GGGG\n",
     "AACCG\x1a"
     "GG\nAC\n",
     kWorkedListing + report("rryyr", false, true)},
    {"byte 26 after the last line end", kWorkedGenome + "\x1a",
     "AC\n\x1a"
     "AC\n",
     kWorkedListing + report("ry", false, true)},
    {"CR-only line ends", "AACCGG\rTTAACC\r", "ACC\rA\r",
     kWorkedListing + report("ryyyry", false, false)},
    {"CR CR LF", "AACCGG\r\r\nTTAACC\r\r\n", "ACC\r\r\nA\r\r\n",
     kWorkedListing + report("ryyy", false, false) + report("ry", false, true)},
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, HasItsStatedOutput) {
    const HostileCase& c = GetParam();
    const ScratchDir dir;
    dir.write("genome_file.txt", c.genome);
    dir.write("reads.txt", c.reads);
    const RunResult run = runRycheck(dir);
    EXPECT_EQ(run.output, c.output) << run.command;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(HostileInput, HostileFile, testing::ValuesIn(kHostileCases),
                         nameOfCase<HostileCase>);

// The tests that take each input file in turn.
class EachInput : public testing::TestWithParam<const char*> {};

TEST_P(EachInput, UnreadableFileIsReportedLikeAMissingOne) {
#ifdef _WIN32
    GTEST_SKIP() << "file permissions are a POSIX facility";
#else
    // Root reads every file: the program then runs as "nobody", to whom the
    // folder is open and only the one file is closed.
    const std::string unreadable = GetParam();
    const ScratchDir dir;
    dir.write("genome_file.txt", kWorkedGenome);
    dir.write("reads.txt", "AC\n");
    using std::filesystem::perms;
    const perms readable = perms::owner_read | perms::group_read | perms::others_read;
    const perms enterable = perms::owner_exec | perms::group_exec | perms::others_exec;
    std::filesystem::permissions(dir.path, readable | enterable | perms::owner_write);
    std::filesystem::permissions(dir.path / "genome_file.txt", readable);
    std::filesystem::permissions(dir.path / "reads.txt", readable);
    std::filesystem::permissions(dir.path / unreadable, perms::none);
    const RunResult run = runRycheck(dir, {.unprivileged = true});
    EXPECT_EQ(run.status, 1) << run.command;
    EXPECT_EQ(run.output,
              unreadable == "reads.txt" ? kWorkedListing + kNoReadsMessage : kNoGenomeMessage);
#endif
}

TEST(HostileInput, LongReadLineAndMillionEmptyLines) {
    const ScratchDir dir;
    dir.write("genome_file.txt", kWorkedGenome);
    const std::string longLine(std::size_t{16} << 20, 'A');
    dir.write("reads.txt", longLine + "\n" + std::string(1000000, '\n'));
    std::string expected = kWorkedListing + report(std::string(longLine.size(), 'r'), false, false);
    const std::string emptyRead = report("", false, false);
    for (int i = 0; i < 1000000; ++i) {
        expected += emptyRead;
    }
    const RunResult run = runRycheck(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(sameText(run.output, expected));
}

// Upper-case bases in the purine/pyrimidine alphabet, by the direct rule.
std::string reduced(std::string_view bases) {
    std::string symbols;
    symbols.reserve(bases.size());
    for (const char base : bases) {
        symbols += base == 'A' || base == 'G' ? 'r' : 'y';
    }
    return symbols;
}

// The listing of `bases` (upper-case, no whitespace), by the direct rule:
// every window of ten, reduced, then the count.
std::string listingOf(const std::string& bases) {
    const std::string reducedBases = reduced(bases);
    std::string listing;
    std::size_t count = 0;
    for (std::size_t start = 0; start + 10 <= reducedBases.size(); ++start, ++count) {
        listing.append(reducedBases, start, 10);
        listing += '\n';
    }
    return listing + "Vector total size is: " + std::to_string(count) + "\n";
}

// Bases that do not repeat with any short period.
std::string scrambledBases(std::size_t count) {
    std::string bases(count, 'A');
    const char kBases[] = "ACGTTGCA";
    for (std::size_t i = 0; i < count; ++i) {
        bases[i] = kBases[(i * 2654435761U >> 13) % 8];
    }
    return bases;
}

// A listing that spans hundreds of output chunks and several of the reader's
// blocks, checked against the words computed here, in two layouts of the
// same bases: one line, and CR LF lines of 60.
// The same bases on one line and in CR LF lines of 60.
class LongGenome : public testing::TestWithParam<bool> {};

TEST_P(LongGenome, ListsEveryWindow) {
    const std::string bases = scrambledBases(std::size_t{4} << 20);
    const std::string read = bases.substr(1000, 10);
    std::string genome = bases;
    if (GetParam()) {
        genome.clear();
        for (std::size_t start = 0; start < bases.size(); start += 60) {
            genome += bases.substr(start, 60) + "\r\n";
        }
    }
    const ScratchDir dir;
    dir.write("genome_file.txt", genome);
    dir.write("reads.txt", read + "\n");
    const RunResult run = runRycheck(dir);
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_TRUE(sameText(run.output, listingOf(bases) + report(reduced(read), true, true)));
}

INSTANTIATE_TEST_SUITE_P(HostileInput, LongGenome, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& tested) {
                             return std::string(tested.param ? "InCrLfLinesOf60" : "OnOneLine");
                         });

#ifndef _WIN32

// Serves `bytes` through a FIFO named `name` in `dir`, in small writes, from a
// writer process of its own. With `holdOpen` the writer keeps its end open
// after the last byte, as a live source does, until it is stopped.
pid_t serveThroughFifo(const ScratchDir& dir, const char* name, const std::string& bytes,
                       bool holdOpen) {
    const std::string path = dir.file(name);
    if (mkfifo(path.c_str(), 0644) != 0) {
        return -1;
    }
    const pid_t writer = fork();
    if (writer == 0) {
        alarm(60);  // a reader that never comes must not leave it behind
        const int fifo = open(path.c_str(), O_WRONLY);
        for (std::size_t at = 0; fifo >= 0 && at < bytes.size();) {
            const ssize_t written =
                write(fifo, bytes.data() + at, std::min<std::size_t>(4000, bytes.size() - at));
            if (written <= 0) {
                _exit(1);
            }
            at += static_cast<std::size_t>(written);
        }
        if (holdOpen) {
            for (;;) {
                pause();
            }
        }
        _exit(0);
    }
    return writer;
}

void stopWriter(pid_t writer) {
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
}

// The report line the program owes `read` (already reduced) against `words`:
// the scan finds an equal word, the tree a word that starts with the read.
std::string reportAgainst(const std::vector<std::string>& words, const std::string& read) {
    bool equal = false;
    bool prefix = false;
    for (const std::string& word : words) {
        equal = equal || word == read;
        prefix = prefix || (!read.empty() && word.compare(0, read.size(), read) == 0);
    }
    return report(read, equal, prefix);
}

struct StreamCase {
    const char* name;
    const char* fifo;  // the input that is a FIFO; the other is a plain file
    bool holdOpen;     // the writer keeps the FIFO open after the last byte
    Texts (*make)();
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

const StreamCase kStreamCases[] = {
    {"reads that end in byte 26, the writer still there", "reads.txt", true,
     [] {
         return Texts{kWorkedGenome, "ACC\n\x1a", kWorkedListing + report("ryy", false, true)};
     }},
    {"a genome that ends in byte 26, the writer still there", "genome_file.txt", true,
     [] {
         return Texts{kWorkedGenome + "\x1a", "ACC\n", kWorkedListing + report("ryy", false, true)};
     }},
    {"50,000 reads", "reads.txt", false,
     [] {
         Texts texts = {kWorkedGenome, "", kWorkedListing};
         const std::vector<std::string> workedWords = {"rryyrryyrr", "ryyrryyrry", "yyrryyrryy"};
         for (std::size_t i = 0; i < 50000; ++i) {
             std::string read;
             for (std::size_t j = 0; j < 1 + i % 12; ++j) {
                 read += "ACGT"[(i * 7 + j * 3) % 4];
             }
             texts.reads += read + "\n";
             texts.output += reportAgainst(workedWords, reduced(read));
         }
         return texts;
     }},
    {"a genome of 1 MiB", "genome_file.txt", false,
     [] {
         const std::string genome = scrambledBases(std::size_t{1} << 20);
         return Texts{genome, "ACC\n", listingOf(genome) + report("ryy", false, true)};
     }},
    // More than a pipe holds (64 KiB) before byte 26, so that it comes in a
    // later read than the first.
    {"120 KB of reads, then byte 26, the writer still there", "reads.txt", true,
     [] {
         Texts texts = {kWorkedGenome, "", kWorkedListing};
         for (int i = 0; i < 30000; ++i) {
             texts.reads += "ACC\n";
             texts.output += report("ryy", false, true);
         }
         texts.reads += "\x1a";
         return texts;
     }},
};

// Each case with LF and with CR LF line ends.
class Stream : public testing::TestWithParam<std::tuple<StreamCase, bool>> {};

TEST_P(Stream, IsReadToTheEndOfItsText) {
    const auto& [c, crlf] = GetParam();
    const Texts texts = c.make();
    const auto inLineEnd = [crlf = crlf](const std::string& text) {
        return crlf ? withCrlf(text) : text;
    };
    const ScratchDir dir;
    const bool genomeIsFifo = std::string(c.fifo) == "genome_file.txt";
    dir.write(genomeIsFifo ? "reads.txt" : "genome_file.txt",
              inLineEnd(genomeIsFifo ? texts.reads : texts.genome));
    const pid_t writer = serveThroughFifo(
        dir, c.fifo, inLineEnd(genomeIsFifo ? texts.genome : texts.reads), c.holdOpen);
    ASSERT_GT(writer, 0);
    const RunResult run = runRycheck(dir, {.seconds = 20});
    stopWriter(writer);
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(sameText(run.output, texts.output));
}

INSTANTIATE_TEST_SUITE_P(HostileInput, Stream,
                         testing::Combine(testing::ValuesIn(kStreamCases), testing::Bool()),
                         nameOfCaseAndLineEnd<StreamCase>);

TEST_P(EachInput, LinkedToAnEndlessDeviceIsReadUpToItsFirstByte26) {
    const ScratchDir dir;
    dir.write("genome_file.txt", kWorkedGenome);
    dir.write("reads.txt", "ACC\n");
    std::filesystem::remove(dir.path / GetParam());
    std::filesystem::create_symlink("/dev/urandom", dir.path / GetParam());
    const RunResult run = runRycheck(dir, {.seconds = 20});
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("Vector total size is: "), std::string::npos);
}

// A file may claim more bytes than any memory holds: a sparse one, of the
// largest size a file may have (tmpfs allows it; most disk file systems stop
// far below), made in /dev/shm and linked into the run's folder.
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
    const ScratchDir dir;
    dir.write("genome_file.txt", kWorkedGenome);
    dir.write("reads.txt", "ACC\n");
    const std::string sparse = "/dev/shm/" + dir.path.filename().string();
    { std::ofstream{sparse}; }
    std::error_code error;
    std::filesystem::resize_file(sparse, c.size, error);
    if (error) {
        std::filesystem::remove(sparse);
        GTEST_SKIP() << "no file system here takes a file of " << c.size << " bytes";
    }
    std::filesystem::remove(dir.path / c.file);
    std::filesystem::create_symlink(sparse, dir.path / c.file);
    const RunResult run = runRycheck(dir, {.seconds = 20});
    std::filesystem::remove(sparse);
    EXPECT_EQ(run.status, 1) << run.command;
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(HostileInput, SparseFile, testing::ValuesIn(kSparseCases),
                         nameOfCase<SparseCase>);

// Runs rycheck in `dir` with standard output into the pipe end `output`
// while "reads.txt" is a FIFO that the test writes `reads` into only once
// `beforeTheReads` has looked at the pipe's other end, `fromProgram`.
template <typename Look>
int runWithReadsWrittenLater(const ScratchDir& dir, int output, int fromProgram,
                             const std::string& reads, Look beforeTheReads, std::string& rest) {
    const std::string fifo = dir.file("reads.txt");
    if (mkfifo(fifo.c_str(), 0644) != 0) {
        return -1;
    }
    const pid_t program = fork();
    if (program == 0) {
        dup2(output, STDOUT_FILENO);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        if (chdir(dir.path.c_str()) != 0) {
            _exit(126);
        }
        execProgram();
    }
    close(output);
    beforeTheReads();
    const int writer = open(fifo.c_str(), O_WRONLY);
    [[maybe_unused]] const ssize_t written = write(writer, reads.data(), reads.size());
    close(writer);
    char chunk[1 << 16];
    for (ssize_t got = 0; (got = read(fromProgram, chunk, sizeof chunk)) > 0;) {
        rest.append(chunk, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(program, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Takes what `from` delivers until it has `wanted` bytes or stays quiet for
// `milliseconds`.
std::string takeUpTo(int from, std::size_t wanted, int milliseconds) {
    std::string taken;
    char chunk[1 << 16];
    while (taken.size() < wanted) {
        pollfd ready = {from, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) <= 0) {
            break;
        }
        const ssize_t got = read(from, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        taken.append(chunk, static_cast<std::size_t>(got));
    }
    return taken;
}

// Returns once the pipe read at `from` holds bytes and has taken no more for
// a fifth of a second: its writer could not put more in.
void awaitAFullPipe(int from) {
    int held = 0;
    for (int tries = 0; tries < 100; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int now = 0;
        ioctl(from, FIONREAD, &now);
        if (now > 0 && now == held) {
            return;
        }
        held = now;
    }
}

// The listing goes out as it is made, and all of it before the program
// waits for its reads: a reader of a pipe sees it while the reads are yet to
// come.
TEST(HostileInput, ListingReachesAPipeBeforeTheReadsAreLoaded) {
    const ScratchDir dir;
    const std::string bases = scrambledBases(300000);
    dir.write("genome_file.txt", bases);
    const std::string listing = listingOf(bases);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string before;
    std::string after;
    const int status = runWithReadsWrittenLater(
        dir, ends[1], ends[0], "ACC\n", [&] { before = takeUpTo(ends[0], listing.size(), 10000); },
        after);
    close(ends[0]);
    EXPECT_TRUE(sameText(before, listing)) << "what came before the reads were written";
    EXPECT_EQ(after, report("ryy", false, true));
    EXPECT_EQ(status, 0);
}

// Standard output a non-blocking pipe whose reader is slow: part of the
// listing is refused (EAGAIN) and lost, though later writes succeed once the
// reader has caught up. The run must not call that a success.
TEST(HostileInput, OutputLostOnTheWayFailsTheRunEvenWhenLaterWritesSucceed) {
    const ScratchDir dir;
    const std::string bases = scrambledBases(300000);
    dir.write("genome_file.txt", bases);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    std::string before;
    std::string after;
    const int status = runWithReadsWrittenLater(
        dir, ends[1], ends[0], "ACC\n",
        [&] {
            awaitAFullPipe(ends[0]);
            before = takeUpTo(ends[0], std::string::npos, 300);
        },
        after);
    close(ends[0]);
    EXPECT_LT(before.size(), listingOf(bases).size()) << "nothing was lost: no test";
    EXPECT_EQ(after, report("ryy", false, true));
    EXPECT_EQ(status, 1);
}

#endif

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
    {"40 Mi empty reads",
     [] {
         return Texts{kWorkedGenome, std::string(std::size_t{40} << 20, '\n'),
                      kWorkedListing + kReadsTooLargeMessage};
     }},
};

// Under an address-space limit of 1 GiB.
class TooLargeForMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(TooLargeForMemory, EndsTheRunWithItsMessage) {
#if defined(_WIN32)
    GTEST_SKIP() << "an address-space limit is a POSIX facility";
#elif defined(RYCHECK_SANITIZED)
    GTEST_SKIP() << "the sanitizers' runtime reserves more address space than the limit";
#else
    if (runsThroughEmulator()) {
        GTEST_SKIP() << "qemu's user mode does not pass an address-space limit on";
    }
    const Texts texts = GetParam().make();
    const ScratchDir dir;
    dir.write("genome_file.txt", texts.genome);
    dir.write("reads.txt", texts.reads);
    const RunResult run =
        runRycheck(dir, {.addressSpaceLimit = std::size_t{1} << 30, .seconds = 60});
    EXPECT_EQ(run.status, 1) << run.command;
    EXPECT_TRUE(sameText(run.output, texts.output));
    EXPECT_EQ(run.errors, "");
#endif
}

INSTANTIATE_TEST_SUITE_P(HostileInput, TooLargeForMemory, testing::ValuesIn(kMemoryCases),
                         nameOfCase<MemoryCase>);

INSTANTIATE_TEST_SUITE_P(HostileInput, EachInput, testing::Values("genome_file.txt", "reads.txt"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                             return caseName(tested.param);
                         });

}  // namespace
