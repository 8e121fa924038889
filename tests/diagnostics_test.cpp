// What the program tells the person at the terminal, on standard error:
// hints at files plainly of another kind, the reason a file or the output
// failed, and where both streams share one file or terminal. Standard
// output and the status stay as they are without it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "expected_output.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "job_control_shell.h"
#include "read_stream.h"
#endif

namespace {

using namespace std::string_literals;

// A run on a genome file and a reads file; the output is worked out from
// the genome's bases (the file less its whitespace) and the read lines.
struct HintCase {
    const char* name;
    std::string genome;
    std::string bases;
    std::string reads;
    std::vector<std::string> readLines;
    std::string errors;
};

void PrintTo(const HintCase& c, std::ostream* out) { *out << c.name; }

const std::string kGenomeFile = "genome_file.txt";
const std::string kReadsFile = "reads.txt";

// One FASTQ record.
const std::vector<std::string> kFastqLines = {"@r1", "ACCGGTTAAC", "+", "IIIIIIIIII"};

const HintCase kHintCases[] = {
    {"gzip-compressed genome",
     "\x1f\x8b\x08"
     "ACGTACGTAC\n",
     "\x1f\x8b\x08"
     "ACGTACGTAC",
     "ACGT\n",
     {"ACGT"},
     hint(kGenomeFile, "is gzip-compressed")},
    {"gzip-compressed reads",
     kWorkedGenome,
     kWorkedBases,
     "\x1f\x8b\x08"
     "ACC\n",
     {"\x1f\x8b\x08"
      "ACC"},
     hint(kReadsFile, "is gzip-compressed")},
    // The mark makes a read that is a word three symbols longer.
    {"reads with a UTF-8 byte order mark",
     kWorkedGenome,
     kWorkedBases,
     "\xef\xbb\xbf"
     "ACCGGTTAAC\nACCGGTTAAC\n",
     {"\xef\xbb\xbf"
      "ACCGGTTAAC",
      "ACCGGTTAAC"},
     hint(kReadsFile, "starts with a UTF-8 byte order mark")},
    {"genome with a UTF-8 byte order mark",
     "\xef\xbb\xbf" + kWorkedGenome,
     "\xef\xbb\xbf" + kWorkedBases,
     "ACC\n",
     {"ACC"},
     hint(kGenomeFile, "starts with a UTF-8 byte order mark")},
    // What PowerShell 5's ">" writes: UTF-16, little-endian, with its mark.
    {"reads in UTF-16 LE",
     kWorkedGenome,
     kWorkedBases,
     "\xff\xfe"
     "A\0C\0C\0\r\0\n\0"s,
     {"\xff\xfe"
      "A\0C\0C\0\r\0"s,
      "\0"s},
     hint(kReadsFile, "is UTF-16 text")},
    {"genome in UTF-16 BE",
     "\xfe\xff\0A\0C\0G\0T\0A\0C\0G\0T\0A\0C"s,
     "\xfe\xff\0A\0C\0G\0T\0A\0C\0G\0T\0A\0C"s,
     "ACGT\n",
     {"ACGT"},
     hint(kGenomeFile, "is UTF-16 text")},
    // What PowerShell's "Out-File -Encoding utf32" writes: UTF-32 LE with
    // its mark, every read padded with three NUL bytes a symbol.
    {"reads in UTF-32 LE",
     kWorkedGenome,
     kWorkedBases,
     "\xff\xfe\0\0A\0\0\0C\0\0\0\n\0\0\0"s,
     {"\xff\xfe\0\0A\0\0\0C\0\0\0"s, "\0\0\0"s},
     hint(kReadsFile, "is UTF-32 text")},
    {"NUL bytes in the genome",
     "ACGT\0ACGTACGT\n"s,
     "ACGT\0ACGTACGT"s,
     "ACGT\n",
     {"ACGT"},
     hint(kGenomeFile, kNulBytesKind)},
    {"NUL bytes in the reads",
     kWorkedGenome,
     kWorkedBases,
     "AC\0C\n"s,
     {"AC\0C"s},
     hint(kReadsFile, kNulBytesKind)},
    // The header's bases count: ">", "c", "h", "r", "1" are five "y".
    {"genome in FASTA",
     ">chr1\n" + kWorkedGenome,
     ">chr1" + kWorkedBases,
     "ACC\n",
     {"ACC"},
     hint(kGenomeFile, "starts with a FASTA header line")},
    {"genome in FASTA after blank lines",
     "\n \n>chr1\n" + kWorkedGenome,
     ">chr1" + kWorkedBases,
     "ACC\n",
     {"ACC"},
     hint(kGenomeFile, "starts with a FASTA header line")},
    {"genome in FASTQ",
     "@r1\n" + kWorkedGenome + "+\nIIIIIIIIIIII\n",
     "@r1" + kWorkedBases + "+IIIIIIIIIIII",
     "ACC\n",
     {"ACC"},
     hint(kGenomeFile, "looks like FASTQ")},
    {"reads in FASTA",
     kWorkedGenome,
     kWorkedBases,
     ">r1\nACCGGTTAAC\n",
     {">r1", "ACCGGTTAAC"},
     hint(kReadsFile, "looks like FASTA")},
    {"reads in FASTQ", kWorkedGenome, kWorkedBases, linesOf(kFastqLines), kFastqLines,
     hint(kReadsFile, "looks like FASTQ")},
    {"reads in FASTQ with CR LF", kWorkedGenome, kWorkedBases, withCrlf(linesOf(kFastqLines)),
     kFastqLines, hint(kReadsFile, "looks like FASTQ")},
    {"a hint for each file, the genome's first",
     "\x1f\x8b\x08"
     "ACGTACGTAC\n",
     "\x1f\x8b\x08"
     "ACGTACGTAC",
     ">r1\nACGT\n",
     {">r1", "ACGT"},
     hint(kGenomeFile, "is gzip-compressed") + hint(kReadsFile, "looks like FASTA")},
    // Nothing is plainly wrong with these: no hint.
    {"a > after the first base",
     "A>CGTACGTACGT\n",
     "A>CGTACGTACGT",
     "ACGT\n>r1\n",
     {"ACGT", ">r1"},
     ""},
    {"a first line of @ without a + line",
     kWorkedGenome,
     kWorkedBases,
     "@r1\nACGT\nACGT\n",
     {"@r1", "ACGT", "ACGT"},
     ""},
    {"a byte order mark after the start",
     kWorkedGenome,
     kWorkedBases,
     "ACC\n\xef\xbb\xbf"
     "ACC\n",
     {"ACC",
      "\xef\xbb\xbf"
      "ACC"},
     ""},
};

class FileOfAnotherKind : public testing::TestWithParam<HintCase> {};

TEST_P(FileOfAnotherKind, GetsAHintAndIsReadAsItIs) {
    const HintCase& c = GetParam();
    const ScratchDir dir(c.genome, c.reads);
    const RunResult run = runRycheck(dir);
    EXPECT_TRUE(sameText(run.output, outputFor(c.bases, c.readLines))) << run.command;
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_EQ(run.errors, c.errors) << run.command;
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, FileOfAnotherKind, testing::ValuesIn(kHintCases),
                         nameOfCase<HintCase>);

// Standard error into standard output's own file (2>&1): the message that
// ends in a tab gets its line ended there, before the line that tells the
// reason, so that each stands on a line of its own.
struct SharedCase {
    const char* name;
    bool genomeThere;
    std::string output;
    const char* unread;
};

void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.name; }

const SharedCase kSharedCases[] = {
    {"no genome file", false, kNoGenomeMessage, "genome_file.txt"},
    {"no reads file", true, kWorkedListing + kNoReadsMessage, "reads.txt"},
};

class OneFileForBoth : public testing::TestWithParam<SharedCase> {};

TEST_P(OneFileForBoth, EndsTheMessagesLineBeforeTheReason) {
    const SharedCase& c = GetParam();
    const ScratchDir dir;
    if (c.genomeThere) {
        dir.write("genome_file.txt", kWorkedGenome);
    }
    const RunResult run = runRycheck(dir, {.errorsWithOutput = true});
    EXPECT_EQ(run.output, c.output + "\n" + cannotRead(pathIn(dir, c.unread), kNoSuchFile))
        << run.command;
    EXPECT_EQ(run.status, 1) << run.command;
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, OneFileForBoth, testing::ValuesIn(kSharedCases),
                         nameOfCase<SharedCase>);

// A plain run tells nothing, in one file with its output too.
TEST(Diagnostics, PlainRunTellsNothing) {
    const ScratchDir dir(kWorkedGenome, kWorkedReads);
    const RunResult run = runRycheck(dir, {.errorsWithOutput = true});
    EXPECT_EQ(run.output, kWorkedOutput) << run.command;
    EXPECT_EQ(run.status, 0) << run.command;
}

// Into a file or a pipe a hint is told once, as its file is loaded: in one
// file with the output (2>&1), the reads' hint between the listing and the
// report. (Only a terminal that shows the output gets it again at the end.)
TEST(Diagnostics, HintIsToldOnceIntoAFileOrAPipe) {
    const ScratchDir dir(kWorkedGenome, linesOf(kFastqLines));
    const std::string readsHint = hint(kReadsFile, "looks like FASTQ");
    const RunResult shared = runRycheck(dir, {.errorsWithOutput = true});
    EXPECT_EQ(shared.output, kWorkedListing + readsHint +
                                 outputFor(kWorkedBases, kFastqLines).substr(kWorkedListing.size()))
        << shared.command;
    EXPECT_EQ(shared.status, 0) << shared.command;
#ifndef _WIN32
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    const RunResult piped = runRycheck(dir, {.errorsDescriptor = ends[1]});
    close(ends[1]);
    std::string told;
    EXPECT_EQ(readFrom(ends[0], told, {.quietMilliseconds = 5000}), ReadEnd::kEnded);
    close(ends[0]);
    EXPECT_EQ(told, readsHint) << piped.command;
    EXPECT_EQ(piped.status, 0) << piped.command;
#endif
}

#ifndef _WIN32

// A failed write is told with the system's reason, the status 1. A
// reader that has gone is not: with SIGPIPE ignored, the write fails with
// EPIPE, and the status is 1 with nothing told, as other tools do.
TEST(Diagnostics, FailedWriteIsToldButNotAReaderThatHasGone) {
    const ScratchDir dir(kWorkedGenome, kWorkedReads);
    const RunResult full = runRycheck(dir, {.outputPath = "/dev/full"});
    EXPECT_EQ(full.status, 1) << full.command;
    EXPECT_EQ(full.errors, toldLine("write error: No space left on device")) << full.command;

    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const RunResult gone =
        runRycheck(dir, {.outputDescriptor = ends[1], .ignoredSignals = {SIGPIPE}});
    close(ends[1]);
    EXPECT_EQ(gone.status, 1) << gone.command;
    EXPECT_EQ(gone.errors, "") << gone.command;
}

// Bytes below the space, and DEL, as \xHH.
std::string escaped(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            const char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[byte >> 4U];
            shown += digits[byte & 0xfU];
        } else {
            shown += c;
        }
    }
    return shown;
}

// A line that cannot be told, its reader gone, changes nothing: no SIGPIPE
// ends the run, and its output and status are as ever.
TEST(Diagnostics, ALineThatCannotBeToldChangesNothing) {
    const ScratchDir complete(kWorkedGenome, kWorkedReads);
    const ScratchDir noReads;
    noReads.write("genome_file.txt", kWorkedGenome);
    const struct {
        const ScratchDir& dir;
        std::string output;
        int status;
    } cases[] = {{complete, kWorkedOutput, 0}, {noReads, kWorkedListing + kNoReadsMessage, 1}};
    for (const auto& c : cases) {
        int ends[2] = {-1, -1};
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        const RunResult run =
            runRycheck(c.dir, {.arguments = {"--version"}, .errorsDescriptor = ends[1]});
        close(ends[1]);
        EXPECT_EQ(run.status, c.status) << run.command;
        EXPECT_EQ(run.output, c.output) << run.command;
    }
}

// A folder's name may hold any byte but "/" and NUL: a control character in
// it is told as an escape, never sent to the terminal as it is.
TEST(Diagnostics, ControlCharactersInTheFolderAreEscaped) {
    const ScratchDir dir("-a\x1b[2Jb\tc\x7f");
    dir.write("genome_file.txt", kWorkedGenome);
    const RunResult run = runRycheck(dir, {.arguments = {"x"}});
    const std::string shown = escaped(folderName(dir));
    ASSERT_NE(shown.find("-a\\x1b[2Jb\\x09c\\x7f"), std::string::npos) << shown;
    EXPECT_EQ(run.errors, argumentsLine(shown) + cannotRead(shown + "/reads.txt", kNoSuchFile))
        << run.command;
    EXPECT_EQ(run.status, 1);
}

// Both streams on the terminal: it shows the message, then the reason on a
// line of its own, and the shell's prompt comes on a new line after it.
TEST(Diagnostics, TerminalShowsTheMessageAndTheReasonEachOnItsLine) {
    const ScratchDir dir;
    dir.write("genome_file.txt", kWorkedGenome);
    TerminalRun run = startOnTerminal(dir);
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(1));
    finish(run);
    EXPECT_EQ(run.output, withCrlf(kWorkedListing + kNoReadsMessage + "\n" +
                                   cannotRead(pathIn(dir, "reads.txt"), kNoSuchFile)));
}

// In the background of a terminal that stops a job when it writes there
// (stty tostop), a line is dropped, not a stop: the run goes on to its end
// with its output in a file, as with 2>/dev/null, where it waited for fg.
TEST(Diagnostics, ATerminalThatWouldStopTheRunInTheBackgroundGetsNoLine) {
    const ScratchDir withHint(kWorkedGenome, linesOf(kFastqLines));
    const ScratchDir noReads;
    noReads.write("genome_file.txt", kWorkedGenome);
    const struct {
        const ScratchDir& dir;
        std::string output;
        int status;
    } cases[] = {{withHint, outputFor(kWorkedBases, kFastqLines), 0},
                 {noReads, kWorkedListing + kNoReadsMessage, 1}};
    for (const auto& c : cases) {
        TerminalRun run = startOnTerminal(
            c.dir, {.outputToFile = true, .inBackground = true, .stopsBackgroundWrites = true});
        EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(c.status));
        finish(run);
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(sameText(readWholeFile(c.dir.file("output.txt")), c.output));
    }
}

// How a folder's bytes are shown: each case a folder of that name, its
// bytes as the line shows them after the folder above it.
struct QuotingCase {
    const char* name;
    std::string folder;
    std::string shown;
};

// The \x escape of each byte of `bytes`.
std::string byteEscapes(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const char digits[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        shown += "\\x";
        shown += digits[byte >> 4U];
        shown += digits[byte & 0xfU];
    }
    return shown;
}

// Every byte from `first` to `last` with `between` after each; shown, each
// byte escaped.
QuotingCase eachByteEscaped(const char* name, int first, int last, std::string_view between) {
    QuotingCase c{name, "", ""};
    for (int byte = first; byte <= last; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        c.folder += one + std::string(between);
        c.shown += byteEscapes(one) + std::string(between);
    }
    return c;
}

std::vector<QuotingCase> quotingCases() {
    std::vector<QuotingCase> cases = {
        // A backslash is shown doubled before what reads as an escape, so
        // that a name that holds "\x1b" is not shown as one that holds ESC.
        {"a backslash and x1b", "a\\x1bb", "a\\\\x1bb"},
        {"ESC",
         "a\x1b"
         "b",
         "a\\x1bb"},
        {"a backslash before an escaped byte and before a backslash", "a\\\x1b \\\\b",
         "a\\\\\\x1b \\\\\\b"},
        {"a backslash before x and no two hex digits, and at the end", "\\b \\xg1 \\x1 \\",
         "\\b \\xg1 \\x1 \\"},
        {"a backslash before x and two upper-case hex digits", "\\xAB", "\\\\xAB"},
        {"a title set by 8-bit controls in UTF-8",
         "x\xc2\x9d"
         "0;TITLE\xc2\x9c",
         "x\\xc2\\x9d0;TITLE\\xc2\\x9c"},
        {"a raw CSI",
         "a\x9b"
         "2J",
         "a\\x9b2J"},
        {"UTF-8 letters", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
        {"the first and the last character past the C1 controls", "\xc2\xa0 \xf4\x8f\xbf\xbf",
         "\xc2\xa0 \xf4\x8f\xbf\xbf"},
        {"overlong forms", "\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf",
         "\\xc0\\xaf \\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},
        {"a surrogate and a value past U+10FFFF", "\xed\xa0\x80 \xf4\x90\x80\x80",
         "\\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
        {"characters cut short", "\xe6\x97 \xf0\x9f\x98 \xc3", "\\xe6\\x97 \\xf0\\x9f\\x98 \\xc3"},
        {"Latin-1", "caf\xe9", "caf\\xe9"},
    };
    cases.push_back(eachByteEscaped("each byte below the space", 1, 0x1f, ""));
    cases.push_back(eachByteEscaped("DEL", 0x7f, 0x7f, ""));
    cases.push_back(eachByteEscaped("each byte from 80 alone", 0x80, 0xbf, "a"));
    cases.push_back(eachByteEscaped("each byte from C0 alone", 0xc0, 0xff, "a"));
    QuotingCase printable{"the rest of ASCII", "", ""};
    for (char c = ' '; c < 0x7f; ++c) {
        if (c != '/' && c != '\\') {
            printable.folder += c;
        }
    }
    printable.shown = printable.folder;
    cases.push_back(printable);
    QuotingCase c1{"each C1 control in UTF-8", "", ""};
    for (int second = 0x80; second <= 0x9f; ++second) {
        const std::string character = {'\xc2', static_cast<char>(second)};
        c1.folder += character;
        c1.shown += byteEscapes(character);
    }
    cases.push_back(c1);
    return cases;
}

// Nothing told can drive a terminal, and what is shown tells a folder's
// bytes apart: tellUser's contract, for each case.
TEST(Diagnostics, FolderNamesAreQuotedSoThatNoByteActsOnTheTerminal) {
    for (const QuotingCase& c : quotingCases()) {
        const ScratchDir dir;
        std::filesystem::create_directory(dir.path / c.folder);
        const RunResult run =
            runRycheck(dir, {.arguments = {"x"}, .folder = c.folder, .seconds = 20});
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.command;
        EXPECT_EQ(run.errors,
                  argumentsLine(folderName(dir) + "/" + c.shown) +
                      cannotRead(folderName(dir) + "/" + c.shown + "/genome_file.txt", kNoSuchFile))
            << c.name;
    }
}

// Why the C library cannot find a folder's path longer than the system
// tells at once, where it cannot.
const char* whyNoLongFolderPath() {
    return runsThroughEmulator()
               ? "qemu's user mode takes \"/\" for the folder it loads the program's "
                 "libraries from (-L), so the C library's search for a long path never "
                 "reaches the root"
               : nullptr;
}

// A folder's path may be far longer than the longest the system tells at
// once (4096 bytes here) and longer than a piece of a told line: it is told
// whole, in a file whatever its length.
TEST(Diagnostics, AFolderOfSixKilobytesIsToldWhole) {
    if (const char* why = whyNoLongFolderPath()) {
        GTEST_SKIP() << why;
    }
    const ScratchDir dir;
    FolderChain chain(dir, std::string(200, 'd'), 30);
    ASSERT_TRUE(chain.made());
    chain.write("genome_file.txt", kWorkedGenome);
    const std::string folder = folderName(dir) + "/" + chain.path();
    ASSERT_GT(folder.size(), 6000U);
    const RunResult run = runRycheck(dir, {.arguments = {"x"}, .folder = chain.path()});
    EXPECT_EQ(run.output, kWorkedListing + kNoReadsMessage) << run.command;
    EXPECT_EQ(run.status, 1) << run.command;
    EXPECT_EQ(run.errors, argumentsLine(folder) + cannotRead(folder + "/reads.txt", kNoSuchFile));
}

// A folder removed under the run has no path the system can tell: "." stands
// for it. The root's path is "/" and takes no second separator.
TEST(Diagnostics, RemovedFolderAndTheRootAreToldAsTheyAre) {
    const ScratchDir dir;
    std::filesystem::create_directory(dir.path / "gone");
    const RunResult removed =
        runRycheck(dir, {.arguments = {"x"}, .folder = "gone", .folderRemoved = true});
    EXPECT_EQ(removed.output, kNoGenomeMessage) << removed.command;
    EXPECT_EQ(removed.status, 1) << removed.command;
    EXPECT_EQ(removed.errors, argumentsLine(".") + cannotRead("./genome_file.txt", kNoSuchFile));

    if (std::filesystem::exists("/genome_file.txt")) {
        GTEST_SKIP() << "the root folder holds a genome_file.txt";
    }
    const RunResult root = runRycheck(dir, {.arguments = {"x"}, .folder = "/"});
    EXPECT_EQ(root.output, kNoGenomeMessage) << root.command;
    EXPECT_EQ(root.status, 1) << root.command;
    EXPECT_EQ(root.errors, argumentsLine("/") + cannotRead("/genome_file.txt", kNoSuchFile));
}

// In one file with the output, a told line gets a line end first only after
// a message that left its line open: the arguments' line, told before any
// output, starts the file.
TEST(Diagnostics, ALineToldBeforeAnyOutputStartsTheSharedFile) {
    const ScratchDir dir(kWorkedGenome, kWorkedReads);
    const RunResult run = runRycheck(dir, {.arguments = {"x"}, .errorsWithOutput = true});
    EXPECT_EQ(run.output, argumentsLine(folderName(dir)) + kWorkedOutput) << run.command;
    EXPECT_EQ(run.status, 0) << run.command;
}

// A pipe for standard error whose write end is non-blocking, as a parent
// may leave it, and that nobody reads while the program runs: of one page,
// 4096 bytes, the least a pipe holds, and full before the program starts
// when `full` says so.
struct NonBlockingErrors {
    TestPipe pipe{true};
    std::size_t filled = 0;
    bool onePage = false;  // Linux sets a pipe's size (F_SETPIPE_SZ)

    explicit NonBlockingErrors(bool full) {
        if (pipe.writer() < 0) {
            return;
        }
#ifdef F_SETPIPE_SZ
        onePage = fcntl(pipe.writer(), F_SETPIPE_SZ, 4096) == 4096;
#endif
        const std::string filler(4096, '.');
        while (full) {
            const ssize_t written = write(pipe.writer(), filler.data(), filler.size());
            if (written <= 0) {
                break;
            }
            filled += static_cast<std::size_t>(written);
        }
    }

    // Runs the program with standard error into the pipe; the test keeps
    // no write end, and reads what the pipe holds once the program has ended.
    RunResult run(const ScratchDir& dir, const std::string& folder = {}) {
        RunResult result = runRycheck(dir, {.arguments = {"x"},
                                            .errorsDescriptor = pipe.writer(),
                                            .folder = folder,
                                            .seconds = 20});
        pipe.letGoOfTheWriter();
        std::string held;
        readFrom(pipe.reader(), held, {.quietMilliseconds = 1000});
        told = held.substr(std::min(filled, held.size()));
        return result;
    }
    std::string told;  // what the program's lines put in the pipe
};

// A full non-blocking standard error neither holds the run up nor changes
// it: the output and the status are those of a run with nowhere to tell,
// and the lines are dropped.
TEST(Diagnostics, AFullNonBlockingStandardErrorHoldsNothingUp) {
    const ScratchDir complete(kWorkedGenome, kWorkedReads);
    const ScratchDir noGenome;
    const struct {
        const ScratchDir& dir;
        std::string output;
        int status;
    } cases[] = {{complete, kWorkedOutput, 0}, {noGenome, kNoGenomeMessage, 1}};
    for (const auto& c : cases) {
        NonBlockingErrors errors(true);
        ASSERT_GT(errors.filled, 0U);
        const RunResult run = errors.run(c.dir);
        EXPECT_EQ(run.status, c.status) << run.command;
        EXPECT_EQ(run.output, c.output) << run.command;
        EXPECT_EQ(errors.told, "") << run.command;
    }
}

// The worked example's files in a folder some 6 KB deep, past the longest
// path the system tells at once, so that a line that names it is longer
// than a pipe's page, and a non-blocking pipe of one page for standard error.
struct DeepFolderAndAOnePagePipe {
    ScratchDir dir;
    FolderChain chain{dir, std::string(200, 'd'), 30};
    NonBlockingErrors errors{false};

    DeepFolderAndAOnePagePipe() {
        chain.write("genome_file.txt", kWorkedGenome);
        chain.write("reads.txt", kWorkedReads);
    }
    // Why such a case cannot be tried here; nullptr where it can.
    const char* whyNot() const {
        if (const char* why = whyNoLongFolderPath()) {
            return why;
        }
        return errors.onePage ? nullptr : "the system sets no pipe's size";
    }
    // The line for the argument given, whole.
    std::string argumentsLineInIt() const {
        return argumentsLine(folderName(dir) + "/" + chain.path());
    }
};

// A line longer than a non-blocking pipe takes is cut where the pipe is
// full: its first piece, 4096 bytes, gets in, and nothing more is waited for.
TEST(Diagnostics, ALineLongerThanANonBlockingPipeTakesIsCutThere) {
    DeepFolderAndAOnePagePipe deep;
    if (const char* why = deep.whyNot()) {
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(deep.chain.made());
    const RunResult run = deep.errors.run(deep.dir, deep.chain.path());
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_EQ(run.output, kWorkedOutput) << run.command;
    EXPECT_EQ(deep.errors.told, deep.argumentsLineInIt().substr(0, 4096));
}

// Whether `process` sleeps, as /proc tells (the state after the name in
// its stat line): waiting in poll for room in a full pipe, for one.
bool asleep(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(") ");
    return nameEnd != std::string::npos && line.substr(nameEnd + 2, 1) == "S";
}

// Where standard error shares a non-blocking pipe with the output (2>&1),
// a line cut there is ended before the output goes on: the listing's first
// word starts a line of its own, not the cut line's last one.
TEST(Diagnostics, ALineCutInAPipeSharedWithTheOutputIsEndedBeforeTheOutput) {
    DeepFolderAndAOnePagePipe deep;
    if (const char* why = deep.whyNot()) {
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(deep.chain.made());
    TestPipe& both = deep.errors.pipe;
    StartedRun started = startRycheck(deep.dir, {.arguments = {"x"},
                                                 .outputDescriptor = both.writer(),
                                                 .errorsDescriptor = both.writer(),
                                                 .folder = deep.chain.path(),
                                                 .seconds = 20});
    both.letGoOfTheWriter();
    // The pipe holds the line's first piece, and the program sleeps until
    // the pipe has room for its output: the rest of the line was refused.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int held = 0;
    while (
        (ioctl(both.reader(), FIONREAD, &held) != 0 || held < 4096 || !asleep(started.program)) &&
        std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string shared;
    EXPECT_EQ(readFrom(both.reader(), shared, {.quietMilliseconds = 5000}), ReadEnd::kEnded);
    const RunResult run = finishRun(started);
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_EQ(shared, deep.argumentsLineInIt().substr(0, 4096) + "\n" + kWorkedOutput)
        << run.command;
}

// A NUL byte anywhere in a file sets off its hint, far past its first
// block of reading too.
TEST(Diagnostics, NulByteFarIntoAFileGetsItsHint) {
    const std::string far(std::size_t{1} << 20, '\n');
    const ScratchDir genome(kWorkedGenome + far + "\0\n"s, "ACC\n");
    const RunResult inGenome = runRycheck(genome);
    EXPECT_TRUE(sameText(inGenome.output, outputFor(kWorkedBases + "\0"s, {"ACC"})));
    EXPECT_EQ(inGenome.errors, hint(kGenomeFile, kNulBytesKind)) << inGenome.command;
    const std::string longRead(std::size_t{1} << 20, 'A');
    const ScratchDir reads(kWorkedGenome, longRead + "\0\n"s);
    const RunResult inReads = runRycheck(reads);
    EXPECT_TRUE(sameText(inReads.output, outputFor(kWorkedBases, {longRead + "\0"s})));
    EXPECT_EQ(inReads.errors, hint(kReadsFile, kNulBytesKind)) << inReads.command;
}

// Standard error opened as /dev/tty on standard output's terminal is that
// terminal, under another name: the message's line is ended there too.
TEST(Diagnostics, TerminalOpenedAsDevTtySharesTheOutput) {
    const ScratchDir dir;
    dir.write("genome_file.txt", kWorkedGenome);
    TerminalRun run = startOnTerminal(dir, {.errorsToDevTty = true});
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(1));
    finish(run);
    EXPECT_EQ(run.output, withCrlf(kWorkedListing + kNoReadsMessage + "\n" +
                                   cannotRead(pathIn(dir, "reads.txt"), kNoSuchFile)));
}

#else

// Windows gives a folder's name in UTF-16, letters outside the ANSI code
// page included: in a file, standard error has it in UTF-8, as it is.
TEST(Diagnostics, FolderOutsideTheAnsiCodePageIsToldInUtf8) {
    const ScratchDir dir;
    const std::string folder = "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xd0\x96";
    std::filesystem::create_directory(dir.path / std::u8string(folder.begin(), folder.end()));
    const RunResult run = runRycheck(dir, {.arguments = {"x"}, .folder = folder});
    EXPECT_EQ(run.status, 1) << run.command;
    EXPECT_EQ(run.output, kNoGenomeMessage) << run.command;
    const std::string shown = folderName(dir) + "\\" + folder;
    EXPECT_EQ(run.errors,
              argumentsLine(shown) + cannotRead(shown + "\\genome_file.txt", kNoSuchFile));
}

#endif

}  // namespace
