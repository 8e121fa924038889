// Input files that are streams (POSIX): FIFOs whose writer is slow or stays
// open, and a link to an endless device. Each is read to the end of its
// text, and a time limit turns a hang into a failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "expected_output.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

#ifndef _WIN32

// How the writer of a FIFO goes about it.
struct Writer {
    bool holdOpen;      // keeps its end open after the last byte, as a live source does
    bool lastByteLate;  // writes the last byte on its own, once the reader has had the rest
};

// Serves `bytes` through a FIFO named `name` in `dir`, in small writes, from a
// writer process of its own, until stopWriter.
pid_t serveThroughFifo(const ScratchDir& dir, const char* name, const std::string& bytes,
                       Writer how) {
    const std::string path = dir.file(name);
    if (mkfifo(path.c_str(), 0644) != 0) {
        return -1;
    }
    const pid_t writer = fork();
    if (writer == 0) {
        alarm(60);  // a reader that never comes must not leave it behind
        const int fifo = open(path.c_str(), O_WRONLY);
        const std::size_t early = how.lastByteLate ? bytes.size() - 1 : bytes.size();
        for (std::size_t at = 0; fifo >= 0 && at < bytes.size();) {
            if (at == early) {
                usleep(300000);
            }
            const std::size_t piece =
                std::min<std::size_t>(4000, (at < early ? early : bytes.size()) - at);
            const ssize_t written = write(fifo, bytes.data() + at, piece);
            if (written <= 0) {
                _exit(1);
            }
            at += static_cast<std::size_t>(written);
        }
        if (how.holdOpen) {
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

struct StreamCase {
    const char* name;
    const char* fifo;  // the input that is a FIFO; the other is a plain file
    Writer writer;
    Texts (*make)();
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

const StreamCase kStreamCases[] = {
    {"reads that end in byte 26, the writer still there",
     "reads.txt",
     {true, false},
     [] {
         return Texts{kWorkedGenome, "ACC\n\x1a", workedRun({ry("ryy")})};
     }},
    {"a genome that ends in byte 26, the writer still there",
     "genome_file.txt",
     {true, false},
     [] {
         return Texts{kWorkedGenome + "\x1a", "ACC\n", workedRun({ry("ryy")})};
     }},
    // Byte 26 is then the whole of a later read, not only part of one.
    {"reads whose byte 26 comes alone and late, the writer still there",
     "reads.txt",
     {true, true},
     [] {
         return Texts{kWorkedGenome, "ACC\n\x1a", workedRun({ry("ryy")})};
     }},
    {"50,000 reads",
     "reads.txt",
     {false, false},
     [] {
         Texts texts = {kWorkedGenome, "", kWorkedListing};
         const std::vector<std::string>& workedWords = kWorkedWords;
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
    {"a genome of 1 MiB",
     "genome_file.txt",
     {false, false},
     [] {
         const std::string genome = scrambledBases(std::size_t{1} << 20);
         return Texts{genome, "ACC\n", outputFor(genome, {"ACC"})};
     }},
    // More than a pipe holds (64 KiB) before byte 26, so that it comes in a
    // later read than the first.
    {"120 KB of reads, then byte 26, the writer still there",
     "reads.txt",
     {true, false},
     [] {
         Texts texts = {kWorkedGenome, "", kWorkedListing};
         const std::string line = reportAgainst(kWorkedWords, ry("ryy"));
         for (int i = 0; i < 30000; ++i) {
             texts.reads += "ACC\n";
             texts.output += line;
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
        dir, c.fifo, inLineEnd(genomeIsFifo ? texts.genome : texts.reads), c.writer);
    ASSERT_GT(writer, 0);
    const RunResult run = runRycheck(dir, {.seconds = 20});
    stopWriter(writer);
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_TRUE(sameText(run.output, texts.output));
}

INSTANTIATE_TEST_SUITE_P(HostileInput, Stream,
                         testing::Combine(testing::ValuesIn(kStreamCases), testing::Bool()),
                         nameOfCaseAndLineEnd<StreamCase>);

class EndlessDevice : public testing::TestWithParam<const char*> {};

TEST_P(EndlessDevice, LinkedToIsReadUpToItsFirstByte26) {
    const ScratchDir dir(kWorkedGenome, "ACC\n");
    std::filesystem::remove(dir.path / GetParam());
    std::filesystem::create_symlink("/dev/urandom", dir.path / GetParam());
    const RunResult run = runRycheck(dir, {.seconds = 20});
    EXPECT_EQ(run.status, 0) << run.command;
    EXPECT_NE(run.output.find(kCountLabel), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(HostileInput, EndlessDevice,
                         testing::Values("genome_file.txt", "reads.txt"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                             return caseName(tested.param);
                         });

#endif

}  // namespace
