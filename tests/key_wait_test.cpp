// The wait at the end of a run, on a real (pseudo-)terminal.

#include <gtest/gtest.h>

#ifdef _WIN32

// On Windows the command processor's "pause" does the waiting; this test
// drives the program's own wait, which needs a POSIX pseudo-terminal.
TEST(KeyWait, NeedsAPosixTerminal) { GTEST_SKIP() << "pseudo-terminals are a POSIX facility"; }

#else

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "scratch_dir.h"

namespace {

const std::string kPrompt = "Press any key to continue . . . ";

struct TerminalRun {
    pid_t pid;
    int terminal;
    std::string output;
};

TerminalRun startOnTerminal(const ScratchDir& dir) {
    TerminalRun run = {-1, -1, ""};
    run.pid = forkpty(&run.terminal, nullptr, nullptr, nullptr);
    if (run.pid == 0) {
        if (chdir(dir.path.c_str()) == 0) {
            execl(RYCHECK_BINARY, "rycheck", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    return run;
}

// Reads what the program writes until `marker` has appeared or it goes quiet
// for five seconds (so a test fails rather than hangs).
bool readUntil(TerminalRun& run, const std::string& marker) {
    while (run.output.find(marker) == std::string::npos) {
        pollfd ready = {run.terminal, POLLIN, 0};
        char chunk[4096];
        if (poll(&ready, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t got = read(run.terminal, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        run.output.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

int waitForExit(TerminalRun& run) {
    readUntil(run, "\x01never printed");  // drain until the program closes the terminal
    int status = 0;
    waitpid(run.pid, &status, 0);
    return status;
}

bool terminalIsCooked(int terminal) {
    termios settings = {};
    return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ICANON) != 0 &&
           (settings.c_lflag & ECHO) != 0;
}

class KeyWait : public testing::Test {
protected:
    void SetUp() override {
        dir.write("genome_file.txt", "AACCGGTTAACC\n");
        dir.write("reads.txt", "ACC\n");
    }
    ScratchDir dir;
};

TEST_F(KeyWait, PromptsAfterTheReportAndEndsOnAKey) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(readUntil(run, kPrompt)) << run.output;
    EXPECT_TRUE(
        run.output.find("Genome: ryy[Expected Result = NOT FOUND][Actual Result = FOUND]\r\n" +
                        kPrompt) != std::string::npos)
        << run.output;
    // An arrow key: three bytes, of which only the first ends the wait.
    ASSERT_EQ(write(run.terminal, "\x1b[A", 3), 3);
    const int status = waitForExit(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t prompt = run.output.find(kPrompt);
    EXPECT_EQ(run.output.substr(prompt + kPrompt.size()), "\r\n") << "the key is not echoed";
    EXPECT_TRUE(terminalIsCooked(run.terminal));
    close(run.terminal);
}

TEST_F(KeyWait, SignalDuringTheWaitRestoresTheTerminal) {
    const struct {
        const char* name;
        int signal;
        bool fromKeyboard;
    } cases[] = {{"Ctrl-C", SIGINT, true}, {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}};
    for (const auto& c : cases) {
        TerminalRun run = startOnTerminal(dir);
        ASSERT_TRUE(readUntil(run, kPrompt)) << c.name << ": " << run.output;
        if (c.fromKeyboard) {
            ASSERT_EQ(write(run.terminal, "\x03", 1), 1);
        } else {
            kill(run.pid, c.signal);
        }
        const int status = waitForExit(run);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
            << c.name << ": " << status;
        EXPECT_TRUE(terminalIsCooked(run.terminal)) << c.name;
        close(run.terminal);
    }
}

}  // namespace

#endif
