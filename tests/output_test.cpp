// Standard output as a pipe: the listing reaches its reader before the reads
// are loaded, and a reader that is slow or a pipe that is full loses nothing,
// neither of the buffered output nor of a message written directly.

#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "expected_output.h"
#include "read_stream.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

namespace {

// Takes what `from` delivers until it has `wanted` bytes (kLargestOutput at
// most), it ends, or it stays quiet for `milliseconds`.
std::string takeUpTo(int from, std::size_t wanted, int milliseconds) {
    std::string taken;
    readFrom(from, taken, {.quietMilliseconds = milliseconds},
             [wanted](std::string_view read) { return read.size() >= wanted; });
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

// Opens the FIFO `path` for writing once its reader has opened it, or gives
// up after 20 s (a program that ended before it would leave the test hanging).
int openFifoWhenRead(const std::string& path) {
    for (int tries = 0; tries < 2000; ++tries) {
        const int fifo = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fifo >= 0) {
            fcntl(fifo, F_SETFL, fcntl(fifo, F_GETFL) & ~O_NONBLOCK);
            return fifo;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// A pipe for the program's standard output, its write end non-blocking when
// asked for: the program must not lose output to EAGAIN.
struct OutputPipe {
    TestPipe pipe;
    explicit OutputPipe(bool nonBlocking) : pipe(nonBlocking) {}

    int reader() const { return pipe.reader(); }
    // Hands the write end to the program; the test keeps none.
    StartedRun start(const ScratchDir& dir) {
        StartedRun run = startRycheck(dir, {.outputDescriptor = pipe.writer(), .seconds = 60});
        pipe.letGoOfTheWriter();
        return run;
    }
};

// Runs rycheck in `dir` with "reads.txt" a FIFO that the test writes `reads`
// into only once `beforeTheReads` has looked at the pipe; then takes the rest
// of the output, into `after`.
template <typename Look>
RunResult runWithReadsWrittenLater(const ScratchDir& dir, OutputPipe& output,
                                   const std::string& reads, Look beforeTheReads,
                                   std::string& after) {
    const std::string fifo = dir.file("reads.txt");
    EXPECT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    StartedRun run = output.start(dir);
    beforeTheReads();
    const int writer = openFifoWhenRead(fifo);
    EXPECT_GE(writer, 0) << "the program never opened reads.txt";
    if (writer >= 0) {
        EXPECT_EQ(write(writer, reads.data(), reads.size()), static_cast<ssize_t>(reads.size()));
        close(writer);
    }
    after = takeUpTo(output.reader(), std::string::npos, 20000);
    return finishRun(run);
}

// The listing goes out as it is made, and all of it before the program
// waits for its reads: a reader of a pipe sees it while the reads are yet to
// come.
TEST(Output, ListingReachesAPipeBeforeTheReadsAreLoaded) {
    const std::string bases = scrambledBases(300000);
    const ScratchDir dir;
    dir.write("genome_file.txt", bases);
    const std::string listing = listingOf(bases);
    OutputPipe output(false);
    std::string before;
    std::string after;
    const RunResult run = runWithReadsWrittenLater(
        dir, output, "ACC\n", [&] { before = takeUpTo(output.reader(), listing.size(), 10000); },
        after);
    EXPECT_TRUE(sameText(before, listing)) << "what came before the reads were written";
    EXPECT_TRUE(sameText(after, reportAgainst(windowsOf(bases), ry("ryy"))));
    EXPECT_EQ(run.status, 0) << run.command;
}

// Standard output a non-blocking pipe whose reader is slow: the program
// waits while the pipe is full (EAGAIN) and loses nothing.
TEST(Output, NonBlockingPipeWithASlowReaderGetsEveryByte) {
    const std::string bases = scrambledBases(300000);
    const ScratchDir dir;
    dir.write("genome_file.txt", bases);
    OutputPipe output(true);
    std::string before;
    std::string after;
    const RunResult run = runWithReadsWrittenLater(
        dir, output, "ACC\n",
        [&] {
            awaitAFullPipe(output.reader());
            before = takeUpTo(output.reader(), listingOf(bases).size(), 10000);
        },
        after);
    EXPECT_TRUE(sameText(before + after, outputFor(bases, {"ACC"})));
    EXPECT_EQ(run.status, 0) << run.command;
}

// While a non-blocking pipe is full, the output sleeps until it takes more:
// with a reader 3 s late, the program takes no more processor time than
// with one that reads at once, where a wait that spun would take most of
// those 3 s. Not a measure of speed: the margin is half a second.
TEST(Output, FullNonBlockingPipeCostsNoProcessorTimeWhileItWaits) {
    const std::string bases = scrambledBases(100000);
    const ScratchDir dir(bases, "ACC\n");
    const auto cpuSecondsWithAReaderThatWaits = [&](int milliseconds) {
        OutputPipe output(true);
        StartedRun run = output.start(dir);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        const std::string taken = takeUpTo(output.reader(), std::string::npos, 20000);
        const RunResult result = finishRun(run);
        EXPECT_TRUE(sameText(taken, outputFor(bases, {"ACC"})));
        EXPECT_EQ(result.status, 0) << result.command;
        return result.cpuSeconds;
    };
    const double atOnce = cpuSecondsWithAReaderThatWaits(0);
    const double late = cpuSecondsWithAReaderThatWaits(3000);
    EXPECT_LT(late, atOnce + 0.5) << "processor seconds with the reader 3 s late, against "
                                  << atOnce << " with a reader at once";
}

// The out-of-memory message is written past the buffer, directly; into a
// full non-blocking pipe it too waits until the pipe takes it. A sparse
// genome of the largest size makes the program run out at once.
TEST(Output, OutOfMemoryMessageWaitsForAFullNonBlockingPipe) {
#ifdef RYCHECK_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator reports an impossible request itself";
#endif
    const ScratchDir dir(kWorkedGenome, "ACC\n");
#ifdef __linux__
    const SparseLink sparse(dir, "genome_file.txt", std::uintmax_t{1} << 62);
    if (!sparse.made) {
        GTEST_SKIP() << sparse.whyNot;
    }
#else
    GTEST_SKIP() << "a sparse file in memory needs Linux's memfd_create";
#endif

    OutputPipe output(true);
    std::string filler;
    const std::string block(4096, 'x');
    while (write(output.pipe.writer(), block.data(), block.size()) > 0) {
        filler += block;
    }
    StartedRun run = output.start(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string taken = takeUpTo(output.reader(), std::string::npos, 20000);
    const RunResult result = finishRun(run);
    EXPECT_TRUE(sameText(taken, filler + kGenomeTooLargeMessage));
    EXPECT_EQ(result.status, 1) << result.command;
}

}  // namespace

#endif
