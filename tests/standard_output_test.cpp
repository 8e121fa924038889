#include "platform/standard_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "captured_stream.h"
#include "run_program.h"
#include "test_files.h"

namespace rycheck {
namespace {

// Each way of adding output hands every full chunk to the system as it goes,
// so that a long listing is never held whole in memory; the rest goes out
// with handOverOutput.
TEST(StandardOutput, HandsEachFullChunkToTheSystemAsItGoes) {
    const std::vector<std::string> lines(1000, std::string(99, 'r'));
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    const struct {
        const char* name;
        std::function<void()> add;
    } writers[] = {
        {"writeOutput",
         [&] {
             for (const std::string& line : lines) {
                 writeOutput(line + "\n");
             }
         }},
        {"writeOutput in pieces",
         [&] {
             for (const std::string& line : lines) {
                 writeOutput({line, "\n"});
             }
         }},
        {"writeLines", [&] { writeLines(lines); }},
    };
    for (const auto& writer : writers) {
        CapturedStream earlyOutput(1);
        writer.add();
        const std::string early = earlyOutput.take();
        CapturedStream restOfOutput(1);
        handOverOutput();
        const std::string rest = restOfOutput.take();
        EXPECT_GE(early.size(), std::size_t{1} << 16) << writer.name;
        EXPECT_LT(early.size(), all.size()) << writer.name;
        EXPECT_TRUE(early + rest == all) << writer.name;
    }
}

#ifndef _WIN32

// Once a write has failed for real, nothing more goes out, the direct writes
// included, even where a later write would get through: what reached the
// destination stays a whole prefix of the output, never one with a gap. In
// a child process, whose output state is its own.
TEST(StandardOutputDeathTest, WritesNothingMoreOnceAWriteHasFailed) {
    const ScratchDir dir;
    const std::string later = dir.file("later.txt");
    const int status = statusOfChild([&] {
        const int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, STDOUT_FILENO) < 0) {
            std::_Exit(2);
        }
        writeOutput("lost on a full device\n");
        handOverOutput();
        const int file = open(later.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, STDOUT_FILENO) < 0) {
            std::_Exit(2);
        }
        writeOutput("buffered\n");
        writeImmediately("direct\n");
        std::_Exit(flushOutput() ? 3 : 1);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readWholeFile(later), "");
}

#endif

}  // namespace
}  // namespace rycheck
