// The wait at the end of a run, on a real (pseudo-)terminal.

#include <gtest/gtest.h>

#ifdef _WIN32

// On Windows the command processor's "pause" does the waiting; this test
// drives the program's own wait, which needs a POSIX pseudo-terminal.
TEST(KeyWait, NeedsAPosixTerminal) { GTEST_SKIP() << "pseudo-terminals are a POSIX facility"; }

#else

#include <fcntl.h>
#include <poll.h>
// forkpty: <pty.h> on Linux, <util.h> on macOS and NetBSD/OpenBSD, <libutil.h>
// on FreeBSD.
#if __has_include(<pty.h>)
#include <pty.h>
#elif __has_include(<util.h>)
#include <util.h>
#else
#include <libutil.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "run_program.h"
#include "scratch_dir.h"
#include "worked_example.h"

namespace {

const std::string kPrompt = "Press any key to continue . . . ";
const std::string kReport = "Genome: ryy[Expected Result = NOT FOUND][Actual Result = FOUND]";

// How the program is started on the terminal.
struct Start {
    bool inputFromNullDevice = false;  // standard input is not the terminal
    bool outputToFile = false;         // standard output goes to "output.txt"
    int ignoredSignal = 0;             // set to ignored before the program starts
};

// What the stand-in shell reports, one line per event (see runShell).
struct TerminalRun {
    pid_t shell = -1;
    pid_t program = -1;
    int terminal = -1;    // our side of the pseudo-terminal
    int events = -1;      // the shell's reports
    std::string output;   // everything the terminal showed
    std::string pending;  // the shell's reports not yet taken
};

// Appends what `from` delivers to `into` until `marker` is in it. False when
// `from` ends first or stays quiet for five seconds, so a test fails rather
// than hangs.
bool readUntil(int from, std::string& into, const std::string& marker) {
    while (into.find(marker) == std::string::npos) {
        pollfd ready = {from, POLLIN, 0};
        char chunk[4096];
        if (poll(&ready, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t got = read(from, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        into.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

// Takes the next line of what `from` delivers, keeping the rest in `buffer`.
bool readLine(int from, std::string& buffer, std::string& line) {
    if (!readUntil(from, buffer, "\n")) {
        return false;
    }
    const std::size_t end = buffer.find('\n');
    line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    return true;
}

bool isCooked(int terminal) {
    termios settings = {};
    return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ICANON) != 0 &&
           (settings.c_lflag & ECHO) != 0;
}

// Bytes the terminal still holds for a reader; it is left in line mode again.
long pendingInput(int terminal) {
    termios saved = {};
    tcgetattr(terminal, &saved);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &raw);
    char left[64];
    const ssize_t got = read(terminal, left, sizeof left);
    tcsetattr(terminal, TCSANOW, &saved);
    return got < 0 ? 0 : got;
}

void report(int events, const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t ignored = write(events, text.data(), text.size());
}

[[noreturn]] void startProgram(const ScratchDir& dir, const Start& start) {
    // Job control as a shell does it: a process group of its own, in front.
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    std::signal(SIGTTOU, SIG_DFL);
    if (start.ignoredSignal != 0) {
        std::signal(start.ignoredSignal, SIG_IGN);
    }
    const rlimit noCore = {0, 0};  // SIGQUIT would leave one behind
    setrlimit(RLIMIT_CORE, &noCore);
    if (chdir(dir.path.c_str()) != 0) {
        _exit(127);
    }
    if (start.inputFromNullDevice) {
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    }
    if (start.outputToFile) {
        dup2(open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    }
    execProgram();
}

// The session leader of the terminal, in the part of an interactive shell:
// it starts the program as a foreground job, and each time the program
// stops it takes the terminal back, puts its own settings in place again and
// continues the program in the foreground, as "fg" does. It reports:
//   "program PID"
//   "stopped cooked" or "stopped raw", the program's terminal settings as it stopped
//   "ended by status N" or "ended by signal N", then "cooked" or "raw" (the
//   settings) and "left N" (input bytes still unread on the terminal)
[[noreturn]] void runShell(const ScratchDir& dir, const Start& start, int events) {
    std::signal(SIGTTOU, SIG_IGN);  // to take the terminal back from the background
    termios shellSettings = {};
    tcgetattr(STDIN_FILENO, &shellSettings);
    const pid_t program = fork();
    if (program == 0) {
        startProgram(dir, start);
    }
    setpgid(program, program);
    tcsetpgrp(STDIN_FILENO, program);
    report(events, "program " + std::to_string(program));
    for (;;) {
        int status = 0;
        if (waitpid(program, &status, WUNTRACED) < 0) {
            _exit(1);
        }
        const std::string settings = isCooked(STDIN_FILENO) ? "cooked" : "raw";
        tcsetpgrp(STDIN_FILENO, getpgrp());
        if (WIFSTOPPED(status)) {
            report(events, "stopped " + settings);
            tcsetattr(STDIN_FILENO, TCSADRAIN, &shellSettings);
            tcsetpgrp(STDIN_FILENO, program);
            kill(-program, SIGCONT);
            continue;
        }
        std::string ended = WIFEXITED(status) ? "ended by status " : "ended by signal ";
        ended += std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        ended += " " + settings + " left ";
        ended += std::to_string(pendingInput(STDIN_FILENO));
        report(events, ended);
        _exit(0);
    }
}

TerminalRun startOnTerminal(const ScratchDir& dir, const Start& start = {}) {
    TerminalRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    run.shell = forkpty(&run.terminal, nullptr, nullptr, nullptr);
    if (run.shell == 0) {
        close(pipeEnds[0]);
        runShell(dir, start, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    run.events = pipeEnds[0];
    std::string line;
    if (readLine(run.events, run.pending, line) && line.rfind("program ", 0) == 0) {
        run.program = std::stoi(line.substr(8));
    }
    return run;
}

// The shell's next report, or "" when it has none within five seconds.
std::string nextEvent(TerminalRun& run) {
    std::string line;
    return readLine(run.events, run.pending, line) ? line : "";
}

// qemu's user mode reports a signal that dumps core ("qemu: uncaught target
// signal 3 (Quit) - core dumped") on the terminal; that line is not the
// program's.
void dropEmulatorReports(std::string& output) {
    for (std::size_t at = output.find("qemu: "); at != std::string::npos;
         at = output.find("qemu: ", at)) {
        const std::size_t end = output.find("\r\n", at);
        output.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
}

// Ends the run: the rest of what the terminal shows is collected, and a
// program that is still waiting after a failed test is killed.
void finish(TerminalRun& run) {
    if (run.program > 0) {
        kill(-run.program, SIGKILL);
    }
    readUntil(run.terminal, run.output, "\x01never printed");
    waitpid(run.shell, nullptr, 0);
    close(run.terminal);
    close(run.events);
    if (runsThroughEmulator()) {
        dropEmulatorReports(run.output);
    }
}

// The report of a program that ended as it should: the terminal in line mode
// again and none of its input left over.
std::string exited(int code) {
    return "ended by status " + std::to_string(code) + " cooked left 0";
}
std::string killedBy(int signal) {
    return "ended by signal " + std::to_string(signal) + " cooked left 0";
}

// What the terminal showed after the first prompt.
std::string afterThePrompt(const std::string& output) {
    const std::size_t at = output.find(kPrompt);
    return at == std::string::npos ? "(no prompt) " + output : output.substr(at + kPrompt.size());
}

class KeyWait : public testing::Test {
protected:
    void SetUp() override {
        dir.write("genome_file.txt", kWorkedGenome);
        dir.write("reads.txt", "ACC\n");
    }
    ScratchDir dir;
};

TEST_F(KeyWait, PromptsAfterTheReportAndEndsOnOneKeyWithNoneOfItLeft) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(readUntil(run.terminal, run.output, kPrompt)) << run.output;
    EXPECT_NE(run.output.find(kReport + "\r\n" + kPrompt), std::string::npos) << run.output;
    // An arrow key: three bytes, of which only the first ends the wait and
    // none may be left for the shell to read.
    ASSERT_EQ(write(run.terminal, "\x1b[A", 3), 3);
    EXPECT_EQ(nextEvent(run), exited(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n") << "the key is not echoed";
}

TEST_F(KeyWait, NoWaitUnlessBothStreamsAreTheTerminal) {
    const struct {
        const char* name;
        Start start;
    } cases[] = {
        {"output to a file", {.outputToFile = true}},
        {"input from the null device", {.inputFromNullDevice = true}},
    };
    for (const auto& c : cases) {
        TerminalRun run = startOnTerminal(dir, c.start);
        EXPECT_EQ(nextEvent(run), exited(0)) << c.name;
        finish(run);
        EXPECT_EQ(run.output.find(kPrompt), std::string::npos) << c.name << ": " << run.output;
        if (c.start.outputToFile) {
            EXPECT_EQ(readWholeFile(dir.file("output.txt")), kWorkedListing + kReport + "\n");
        }
    }
}

struct SignalCase {
    const char* name;
    int signal;
    const char* key;  // what the terminal turns into the signal; null: sent with kill
};

const SignalCase kSignalsThatEndTheWait[] = {
    {"Ctrl-C", SIGINT, "\x03"},
    {"Ctrl-\\", SIGQUIT, "\x1c"},
    {"SIGTERM", SIGTERM, nullptr},
    {"SIGHUP", SIGHUP, nullptr},
};

void sendSignal(const TerminalRun& run, const SignalCase& c) {
    if (c.key != nullptr) {
        ASSERT_EQ(write(run.terminal, c.key, 1), 1);
    } else {
        kill(run.program, c.signal);
    }
}

TEST_F(KeyWait, SignalEndsTheLineRestoresTheTerminalAndEndsTheProgram) {
    for (const SignalCase& c : kSignalsThatEndTheWait) {
        TerminalRun run = startOnTerminal(dir);
        ASSERT_TRUE(readUntil(run.terminal, run.output, kPrompt)) << c.name;
        sendSignal(run, c);
        EXPECT_EQ(nextEvent(run), killedBy(c.signal)) << c.name;
        finish(run);
        EXPECT_EQ(afterThePrompt(run.output), "\r\n") << c.name;
    }
}

TEST_F(KeyWait, SignalIgnoredAtTheStartStaysIgnored) {
    const SignalCase cases[] = {
        {"SIGHUP", SIGHUP, nullptr},
        {"Ctrl-C", SIGINT, "\x03"},
        {"Ctrl-Z", SIGTSTP, "\x1a"},
    };
    for (const SignalCase& c : cases) {
        TerminalRun run = startOnTerminal(dir, {.ignoredSignal = c.signal});
        ASSERT_TRUE(readUntil(run.terminal, run.output, kPrompt)) << c.name;
        sendSignal(run, c);
        ASSERT_EQ(write(run.terminal, "k", 1), 1);
        EXPECT_EQ(nextEvent(run), exited(0)) << c.name;
        finish(run);
        EXPECT_EQ(afterThePrompt(run.output), "\r\n") << c.name;
    }
}

TEST_F(KeyWait, CtrlZStopsWithTheTerminalRestoredAndOneKeyEndsTheWaitAfterFg) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(readUntil(run.terminal, run.output, kPrompt)) << run.output;
    ASSERT_EQ(write(run.terminal, "\x1a", 1), 1);
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    // The shell has continued it in the foreground: the prompt shows again.
    ASSERT_TRUE(readUntil(run.terminal, run.output, kPrompt + "\r\n" + kPrompt)) << run.output;
    ASSERT_EQ(write(run.terminal, "k", 1), 1);
    EXPECT_EQ(nextEvent(run), exited(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n" + kPrompt + "\r\n") << "the key is not echoed";
}

}  // namespace

#endif
