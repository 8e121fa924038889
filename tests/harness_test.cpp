// The harness's own bounds, each held by a stand-in that writes or waits for
// ever: a run may write at most kLargestOutput bytes to a file, the harness
// takes at most that much from a pipe or a terminal, and a run still going
// at its deadline is killed. A run that writes on standard error fails. Each bound dropped would
// leave the next runaway to fill the disk, the memory or the test's time. The key-wait tests'
// stand-in shell holds the program's ID until the test is done with it, so that no signal of the
// test reaches another process. On Windows, a start of the command processor that fails before
// anything runs is tried again, and only so often.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>

#include "job_control_shell.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

namespace {

TEST(Harness, RunThatWritesToAFileWithoutEndIsStoppedAtTheLimit) {
    const ScratchDir dir;
    RunResult run;
    EXPECT_NONFATAL_FAILURE(run = runRycheck(dir, {.arguments = {"write-sparse-forever"},
                                                   .program = RYCHECK_STAND_IN,
                                                   .seconds = 20}),
                            "MiB or more to one stream, the most a test lets a run write");
    EXPECT_EQ(run.status, -SIGXFSZ) << run.command;
}

// A lower limit on file sizes that the tests were given (ulimit -f, a build
// daemon's) stays, and stops the run there: the run is not refused for want
// of the privilege to raise it. Tried in a child, whose limit can be
// lowered for good.
TEST(Harness, LowerFileLimitThatTheTestsWereGivenStaysAndStopsTheRun) {
    const ScratchDir dir;
    constexpr rlim_t kGiven = rlim_t{4} << 20;
    const int status = statusOfChild([&] {
        const rlimit given = {kGiven, kGiven};
        if (setrlimit(RLIMIT_FSIZE, &given) != 0) {
            _exit(2);
        }
        RunResult run;
        EXPECT_NONFATAL_FAILURE(run = runRycheck(dir, {.arguments = {"write-sparse-forever"},
                                                       .program = RYCHECK_STAND_IN,
                                                       .seconds = 20}),
                                "4 MiB or more to one stream");
        std::error_code noFile;
        const bool stoppedThere =
            run.status == -SIGXFSZ &&
            std::filesystem::file_size(dir.file("captured-stdout"), noFile) <= kGiven && !noFile;
        _exit(stoppedThere && !testing::Test::HasFailure() ? 0 : 1);
    });
    EXPECT_EQ(status, 0) << "the run under a limit of 4 MiB on file sizes was not stopped there";
}

TEST(Harness, RunThatWritesToAPipeWithoutEndIsStoppedAtTheLimit) {
    const ScratchDir dir;
    RunResult run;
    EXPECT_NONFATAL_FAILURE(run = runRycheck(dir, {.arguments = {"write-forever"},
                                                   .outputToPipe = true,
                                                   .program = RYCHECK_STAND_IN,
                                                   .seconds = 20}),
                            "256 MiB or more to one stream");
    // Killed, or ended by SIGPIPE once the harness stopped reading.
    EXPECT_TRUE(run.status == -SIGKILL || run.status == -SIGPIPE) << run.command;
}

// The reading the terminal's tests do, from a writer that never stops (or
// not before 1 GiB).
TEST(Harness, TerminalReadIsStoppedAtTheLimit) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(ends[0]);
        std::array<char, std::size_t{1} << 16> block{};
        for (std::size_t written = 0; written < (std::size_t{1} << 30); written += block.size()) {
            if (write(ends[1], block.data(), block.size()) <= 0) {
                break;
            }
        }
        _exit(0);
    }
    close(ends[1]);
    std::string shown;
    bool found = true;
    EXPECT_NONFATAL_FAILURE(found = readUntil(ends[0], shown, "never written"),
                            "256 MiB or more, the most a test takes from it");
    EXPECT_FALSE(found);
    close(ends[0]);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
}

TEST(Harness, RunStillGoingAtItsDeadlineIsKilled) {
    const ScratchDir dir;
    const RunResult run =
        runRycheck(dir, {.arguments = {"wait-forever"}, .program = RYCHECK_STAND_IN, .seconds = 1});
    EXPECT_EQ(run.status, -SIGKILL) << run.command;
    EXPECT_NE(run.command.find("(killed: still running after 1 s)"), std::string::npos)
        << run.command;
}

// rycheck writes nothing on standard error: a run that writes there fails
// its test, whatever the test checks, and shows what it wrote.
TEST(Harness, RunThatWritesOnStandardErrorFailsItsTest) {
    const ScratchDir dir;
    RunResult run;
    EXPECT_NONFATAL_FAILURE(run = runRycheck(dir, {.arguments = {"write-a-line-on-errors"},
                                                   .program = RYCHECK_STAND_IN,
                                                   .seconds = 20}),
                            "bytes on standard error, where it writes nothing: ");
    EXPECT_EQ(run.status, 0) << run.command;
}

// A program that has ended stays unreaped, a zombie of the shell, so that
// its ID (which the test may still signal) is given to no other process.
TEST(Harness, EndedProgramOnTheTerminalKeepsItsIdUntilTheRunIsFinished) {
    const ScratchDir dir(kWorkedGenome, "ACC\n");
    TerminalRun run = startOnTerminal(dir, {.inputFromNullDevice = true});  // no wait: it ends
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    const pid_t program = run.program;
    ASSERT_GT(program, 0);
    EXPECT_EQ(kill(program, 0), 0) << "the program's ID is gone before finish()";
#ifdef __linux__
    // "PID (NAME) STATE PARENT ...": a zombie of the shell.
    const std::string stat = readWholeFile("/proc/" + std::to_string(program) + "/stat");
    EXPECT_NE(stat.find(") Z " + std::to_string(run.shell) + " "), std::string::npos) << stat;
#endif
    finish(run);
}

}  // namespace

#else

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "captured_stream.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// The command processor named by COMSPEC is one that is not there: each start
// fails as wine's rare failed starts do, before anything runs.
TEST(Harness, CommandProcessorThatNeverStartsIsTriedThreeTimesThenFails) {
    const ScratchDir dir;
    const char* const comspec = std::getenv("COMSPEC");
    const std::string saved = comspec == nullptr ? "" : comspec;
    ASSERT_EQ(_putenv_s("COMSPEC", nativePath(dir.file("no-such-cmd.exe")).c_str()), 0);
    CapturedStream errors(2);
    const RunResult run = runRycheck(dir, {});
    const std::string told = errors.take();
    _putenv_s("COMSPEC", saved.c_str());
    EXPECT_EQ(run.status, -1) << run.command;
    const std::string line = "run_program: the command processor did not start (" +
                             std::string(std::strerror(ENOENT)) + "); try ";
    EXPECT_EQ(told, line + "2 of 3\n" + line + "3 of 3\n");
}

}  // namespace

#endif
