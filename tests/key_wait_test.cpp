// The wait at the end of a run, on a real (pseudo-)terminal, under a stand-in
// for an interactive shell with job control.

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
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

namespace {

const std::string kPrompt = "Press any key to continue . . . ";
const std::string kReport = "Genome: ryy[Expected Result = NOT FOUND][Actual Result = FOUND]";

// How the program is started on the terminal.
struct Start {
    bool inputFromNullDevice = false;      // standard input is not the terminal
    bool outputToFile = false;             // standard output goes to "output.txt"
    bool inBackground = false;             // as "rycheck &": the shell keeps the terminal
    bool nonBlockingTerminal = false;      // O_NONBLOCK left on the terminal by another program
    std::vector<int> ignoredSignals = {};  // set to ignored before the program starts
    std::vector<int> blockedSignals = {};  // blocked before the program starts
    std::string typedAhead = {};           // a line typed for the shell before the start
    int tcsetattrDelayMilliseconds = 0;    // every tcsetattr of the program returns this late
};

// What the stand-in shell reports, one line per event (see runShell), and
// the terminal's output.
struct TerminalRun {
    pid_t shell = -1;
    pid_t program = -1;
    int terminal = -1;    // our side of the pseudo-terminal
    int events = -1;      // the shell's reports
    int commands = -1;    // what the shell is told to do after a stop
    std::string output;   // everything the terminal showed
    std::string pending;  // the shell's reports not yet taken
};

// Appends the next piece of what `from` delivers to `into`. False when `from`
// ends or stays quiet for `milliseconds`, so a test fails rather than hangs.
bool readMore(int from, std::string& into, int milliseconds) {
    pollfd ready = {from, POLLIN, 0};
    char chunk[4096];
    if (poll(&ready, 1, milliseconds) <= 0) {
        return false;
    }
    const ssize_t got = read(from, chunk, sizeof chunk);
    if (got <= 0) {
        return false;
    }
    into.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// Appends what `from` delivers to `into` until `marker` is in it.
bool readUntil(int from, std::string& into, const std::string& marker, int milliseconds = 5000) {
    while (into.find(marker) == std::string::npos) {
        if (!readMore(from, into, milliseconds)) {
            return false;
        }
    }
    return true;
}

// Takes the next line of what `from` delivers, keeping the rest in `buffer`.
bool readLine(int from, std::string& buffer, std::string& line, int milliseconds = 5000) {
    if (!readUntil(from, buffer, "\n", milliseconds)) {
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
    // Job control as a shell does it: a process group of its own, in front
    // unless started in the background.
    setpgid(0, 0);
    if (!start.inBackground) {
        tcsetpgrp(STDIN_FILENO, getpid());
    }
    std::signal(SIGTTOU, SIG_DFL);
    for (const int signal_number : start.ignoredSignals) {
        std::signal(signal_number, SIG_IGN);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : start.blockedSignals) {
        sigaddset(&blocked, signal_number);
    }
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    const rlimit noCore = {0, 0};  // SIGQUIT and others would leave one behind
    setrlimit(RLIMIT_CORE, &noCore);
    // The sanitizers' runtime takes SIGSEGV, SIGBUS and SIGFPE for itself,
    // even when they were ignored at the start; here they are the program's.
    std::string sanitizerOptions = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
#ifdef RYCHECK_SLOW_TCSETATTR
    if (start.tcsetattrDelayMilliseconds != 0) {
        setenv("RYCHECK_TEST_TCSETATTR_DELAY_MS",
               std::to_string(start.tcsetattrDelayMilliseconds).c_str(), 1);
        setenv("LD_PRELOAD", RYCHECK_SLOW_TCSETATTR, 1);
        // The sanitizers' runtime wants to be loaded first; here it comes second.
        sanitizerOptions += ":verify_asan_link_order=0";
    }
#endif
    setenv("ASAN_OPTIONS", sanitizerOptions.c_str(), 1);
    execRycheck(dir, {.inputFromTest = !start.inputFromNullDevice,
                      .outputPath = start.outputToFile ? "output.txt" : ""});
}

// The number of bytes the terminal holds for a reader in line mode.
int lineInputWaiting(int terminal) {
    int bytes = 0;
    return ioctl(terminal, FIONREAD, &bytes) == 0 ? bytes : 0;
}

// The session leader of the terminal, in the part of an interactive shell:
// it starts the program as a job, in front or in the background, and each
// time the program stops it takes the terminal back, puts its own settings
// in place again and does as it is told on `commands`:
//   "fg"      continue the job in front, as fg does
//   "bg"      continue it in the background, as bg does
//   "kill N"  send it signal N, then SIGCONT, as kill does to a stopped job
// It reports on `events`:
//   "program PID"
//   "stopped cooked" or "stopped raw", the program's terminal settings as it stopped
//   "ended by status N" or "ended by signal N", then "cooked" or "raw" (the
//   settings) and "left N" (input bytes still unread on the terminal)
[[noreturn]] void runShell(const ScratchDir& dir, const Start& start, int events, int commands) {
    std::signal(SIGTTOU, SIG_IGN);  // to take the terminal back from the background
    termios shellSettings = {};
    tcgetattr(STDIN_FILENO, &shellSettings);
    if (start.nonBlockingTerminal) {
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }
    for (int tries = 0; lineInputWaiting(STDIN_FILENO) < static_cast<int>(start.typedAhead.size());
         ++tries) {
        if (tries == 5000) {
            _exit(1);
        }
        usleep(1000);
    }
    const pid_t program = fork();
    if (program == 0) {
        startProgram(dir, start);
    }
    setpgid(program, program);
    if (!start.inBackground) {
        tcsetpgrp(STDIN_FILENO, program);
    }
    report(events, "program " + std::to_string(program));
    std::string buffer;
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
            std::string command;
            if (!readLine(commands, buffer, command)) {
                _exit(1);
            }
            if (command == "fg") {
                tcsetpgrp(STDIN_FILENO, program);
            } else if (command.rfind("kill ", 0) == 0) {
                kill(-program, std::stoi(command.substr(5)));
            }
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
    int eventEnds[2];
    int commandEnds[2];
    if (pipe(eventEnds) != 0 || pipe(commandEnds) != 0) {
        return run;
    }
    run.shell = forkpty(&run.terminal, nullptr, nullptr, nullptr);
    if (run.shell == 0) {
        close(eventEnds[0]);
        close(commandEnds[1]);
        runShell(dir, start, eventEnds[1], commandEnds[0]);
    }
    close(eventEnds[1]);
    close(commandEnds[0]);
    run.events = eventEnds[0];
    run.commands = commandEnds[1];
    if (!start.typedAhead.empty()) {
        [[maybe_unused]] const ssize_t typed =
            write(run.terminal, start.typedAhead.data(), start.typedAhead.size());
    }
    std::string line;
    if (readLine(run.events, run.pending, line) && line.rfind("program ", 0) == 0) {
        run.program = std::stoi(line.substr(8));
    }
    return run;
}

// The shell's next report, or "" when it has none within `milliseconds`.
std::string nextEvent(TerminalRun& run, int milliseconds = 5000) {
    std::string line;
    return readLine(run.events, run.pending, line, milliseconds) ? line : "";
}

void tellShell(const TerminalRun& run, const std::string& command) {
    const std::string line = command + "\n";
    ASSERT_EQ(write(run.commands, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

void type(const TerminalRun& run, const std::string& keys) {
    ASSERT_EQ(write(run.terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void pauseFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// Waits until the terminal has shown the prompt `count` times in all.
bool awaitPrompts(TerminalRun& run, std::size_t count = 1) {
    while (occurrences(run.output, kPrompt) < count) {
        if (!readMore(run.terminal, run.output, 5000)) {
            return false;
        }
    }
    return true;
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
    close(run.commands);
    readUntil(run.terminal, run.output, "\x01never printed");
    waitpid(run.shell, nullptr, 0);
    close(run.terminal);
    close(run.events);
    if (runsThroughEmulator()) {
        dropEmulatorReports(run.output);
    }
}

// The shell's report of a program that ended, with the terminal in line mode
// again and `left` bytes of input unread: none, unless the test typed some
// for the shell.
std::string exitedWithTheTerminalBack(int code, int left = 0) {
    return "ended by status " + std::to_string(code) + " cooked left " + std::to_string(left);
}
std::string killedWithTheTerminalBack(int signal) {
    return "ended by signal " + std::to_string(signal) + " cooked left 0";
}

// What the terminal showed after the first prompt.
std::string afterThePrompt(const std::string& output) {
    const std::size_t at = output.find(kPrompt);
    return at == std::string::npos ? "(no prompt) " + output : output.substr(at + kPrompt.size());
}

// "fg" for a stopped program: the wait sets itself up again, so that the
// terminal has shown the prompt `prompts` times in all, and one key ends it
// with the terminal back in line mode.
void bringToTheFrontAndPressAKey(TerminalRun& run, std::size_t prompts) {
    tellShell(run, "fg");
    ASSERT_TRUE(awaitPrompts(run, prompts)) << run.output;
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
}

class KeyWait : public testing::Test {
protected:
    const ScratchDir dir{kWorkedGenome, "ACC\n"};
};

// The same, for a table of cases.
template <typename Case>
class KeyWaitCase : public KeyWait, public testing::WithParamInterface<Case> {};

// Keys whose bytes come in one piece or in several, some time apart as over
// a slow line: the first ends the wait, and neither the rest of the key nor
// anything typed with it is left for the shell.
struct KeyCase {
    const char* name;
    std::vector<std::string> pieces;
    int millisecondsApart;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const KeyCase kKeyCases[] = {
    {"a letter", {"k"}, 0},
    {"a letter with another typed right after it", {"kj"}, 0},
    {"an arrow", {"\x1b[A"}, 0},
    {"an arrow whose rest comes 20 ms late", {"\x1b", "[A"}, 20},
    {"an arrow whose rest comes 50 ms late", {"\x1b", "[A"}, 50},
    {"an arrow sent with the 8-bit CSI, its rest 50 ms late", {"\x9b", "A"}, 50},
    {"F1 sent with the 8-bit SS3, its rest 50 ms late", {"\x8f", "P"}, 50},
    {"a two-byte UTF-8 letter in two pieces", {"\xc3", "\xa9"}, 20},
    {"a function key in three pieces", {"\x1b", "[1", "5~"}, 20},
    // 200 ms in all, well past the 100 ms allowed between two pieces.
    {"F5 in five pieces 50 ms apart", {"\x1b", "[", "1", "5", "~"}, 50},
};

using Key = KeyWaitCase<KeyCase>;

TEST_P(Key, EndsTheWaitWithNoneOfItLeftOrEchoed) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    EXPECT_NE(run.output.find(kReport + "\r\n" + kPrompt), std::string::npos) << run.output;
    for (const std::string& piece : GetParam().pieces) {
        type(run, piece);
        pauseFor(GetParam().millisecondsApart);
    }
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(KeyWait, Key, testing::ValuesIn(kKeyCases), nameOfCase<KeyCase>);

TEST_F(KeyWait, WaitsAlsoOnATerminalLeftNonBlocking) {
    TerminalRun run = startOnTerminal(dir, {.nonBlockingTerminal = true});
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    EXPECT_EQ(nextEvent(run, 300), "") << "the wait ended before a key";
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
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
        EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0)) << c.name;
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

void sendSignal(const TerminalRun& run, const SignalCase& c) {
    if (c.key != nullptr) {
        type(run, c.key);
    } else {
        kill(run.program, c.signal);
    }
}

// Whether a signal, left to its default action, ends a process: tried in a
// child of its own. The program's wait must handle every one of these.
bool endsAProcessByDefault(int signal_number) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // qemu's user mode reports a signal that ends the program there.
        const int nullDevice = open("/dev/null", O_WRONLY);
        dup2(nullDevice, STDERR_FILENO);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::signal(signal_number, SIG_DFL);
        raise(signal_number);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {  // a stop signal
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
}

// A name for the case of a signal; the text stays in place for the run.
const char* signalName(int signal_number) {
    static std::array<std::string, NSIG> names;
    std::string& name = names[static_cast<std::size_t>(signal_number)];
    if (!name.empty()) {
        return name.c_str();
    }
#ifdef SIGRTMIN
    if (signal_number == SIGRTMIN) {
        name = "SIGRTMIN";
    } else if (signal_number == SIGRTMAX) {
        name = "SIGRTMAX";
    } else if (signal_number > SIGRTMIN && signal_number < SIGRTMAX) {
        name = "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
    }
#endif
#if defined(__GLIBC__)
    if (const char* abbreviation = sigabbrev_np(signal_number); name.empty() && abbreviation) {
        name = std::string("SIG") + abbreviation;
    }
#endif
    if (name.empty()) {
        name = "signal " + std::to_string(signal_number);
    }
    return name.c_str();
}

// Every signal whose default action ends a program and that a program may
// catch (not SIGKILL), found by trying each; Ctrl-C and Ctrl-\ come from
// the terminal, the rest are sent with kill. SIGRTMAX is left out under an
// emulator: qemu's user mode keeps the last real-time signals of the host
// for itself and cannot pass them on between emulated programs.
std::vector<SignalCase> endingSignals() {
    std::vector<SignalCase> cases = {{"Ctrl-C", SIGINT, "\x03"},
                                     {"Ctrl-backslash", SIGQUIT, "\x1c"}};
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number == SIGINT || signal_number == SIGQUIT || signal_number == SIGKILL) {
            continue;
        }
#ifdef SIGRTMAX
        if (signal_number == SIGRTMAX && runsThroughEmulator()) {
            continue;
        }
#endif
        if (endsAProcessByDefault(signal_number)) {
            cases.push_back({signalName(signal_number), signal_number, nullptr});
        }
    }
    return cases;
}

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

using EndingSignal = KeyWaitCase<SignalCase>;

// Each ends the prompt's line and puts the terminal back itself: the shell
// sees the settings as the program left them.
TEST_P(EndingSignal, EndsTheLineRestoresTheTerminalAndEndsTheProgram) {
    const SignalCase& c = GetParam();
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(awaitPrompts(run));
    sendSignal(run, c);
    EXPECT_EQ(nextEvent(run), killedWithTheTerminalBack(c.signal));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(KeyWait, EndingSignal, testing::ValuesIn(endingSignals()),
                         nameOfCase<SignalCase>);

using IgnoredSignal = KeyWaitCase<SignalCase>;

TEST_P(IgnoredSignal, IgnoredAtTheStartStaysIgnored) {
    const SignalCase& c = GetParam();
    TerminalRun run = startOnTerminal(dir, {.ignoredSignals = {c.signal}});
    ASSERT_TRUE(awaitPrompts(run));
    sendSignal(run, c);
    EXPECT_EQ(nextEvent(run, 100), "") << "the wait went on";
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

// Every signal the wait handles. qemu's user mode needs SIGSEGV and SIGBUS
// itself and ends the emulated program by one sent with kill even when the
// program ignores it, so those two are left out under an emulator.
std::vector<SignalCase> handledSignals() {
    std::vector<SignalCase> cases;
    for (const SignalCase& c : endingSignals()) {
        if (!runsThroughEmulator() || (c.signal != SIGSEGV && c.signal != SIGBUS)) {
            cases.push_back(c);
        }
    }
    cases.push_back({"Ctrl-Z", SIGTSTP, "\x1a"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KeyWait, IgnoredSignal, testing::ValuesIn(handledSignals()),
                         nameOfCase<SignalCase>);

TEST_F(KeyWait, CtrlZStopsWithTheTerminalRestoredAndTheWaitGoesOnAfterEachFg) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    for (std::size_t stop = 1; stop <= 2; ++stop) {
        type(run, "\x1a");
        EXPECT_EQ(nextEvent(run), "stopped cooked") << "stop " << stop;
        tellShell(run, "fg");
        ASSERT_TRUE(awaitPrompts(run, 1 + stop)) << run.output;
    }
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n" + kPrompt + "\r\n" + kPrompt + "\r\n")
        << "the key is not echoed";
}

// SIGSTOP cannot be caught, so the terminal stays as it is while the program
// stands stopped; the shell puts its own settings back, and once continued
// the program sees that and sets up the wait again on a new line. It does so
// also when it was started with SIGCONT ignored: the continue happens all the
// same.
using StopThatCannotBeCaught = KeyWaitCase<bool>;

TEST_P(StopThatCannotBeCaught, LetsTheWaitSetItselfUpAgain) {
    const bool continueIgnored = GetParam();
    TerminalRun run = startOnTerminal(
        dir, {.ignoredSignals = continueIgnored ? std::vector<int>{SIGCONT} : std::vector<int>{}});
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    kill(run.program, SIGSTOP);
    EXPECT_EQ(nextEvent(run), "stopped raw");
    bringToTheFrontAndPressAKey(run, 2);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n" + kPrompt + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(KeyWait, StopThatCannotBeCaught, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& tested) {
                             return std::string(tested.param ? "SigcontIgnored" : "SigcontAsUsual");
                         });

// A signal that comes while the program discards the rest of a key is let in
// only once the terminal is back in line mode, even where no shell puts its
// own settings back (the stand-in shell does not, when a program ends).
TEST_F(KeyWait, SignalDuringTheRestOfAKeyEndsTheProgramWithTheTerminalBack) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    type(run, "\x1b");
    pauseFor(30);
    type(run, "\x03");
    EXPECT_EQ(nextEvent(run), killedWithTheTerminalBack(SIGINT));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

// "rycheck &" stops when it reaches the wait, without touching the terminal,
// and "bg" leaves it so; "fg" lets it wait for its key.
TEST_F(KeyWait, BackgroundJobStopsAtTheWaitUntilBroughtToTheFront) {
    TerminalRun run = startOnTerminal(dir, {.inBackground = true});
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    tellShell(run, "bg");
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    EXPECT_EQ(run.output.find(kPrompt), std::string::npos) << run.output;
    bringToTheFrontAndPressAKey(run, 1);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

// As "kill %1" does it: the signal, then SIGCONT. The job ends at once,
// from the background, however it stopped; and where it stopped after the
// prompt without a chance to end the line (SIGSTOP, then "bg"), it leaves
// that line and the terminal to the shell in front.
enum class Stop { kStartedInBackground, kCtrlZ, kStopSignalThenBg };

struct StopCase {
    const char* name;
    Stop stop;
    std::string shown;  // what the terminal shows at the end
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

const StopCase kStopCases[] = {
    {"rycheck &", Stop::kStartedInBackground, withCrlf(kWorkedListing + kReport + "\n")},
    {"Ctrl-Z", Stop::kCtrlZ, withCrlf(kWorkedListing + kReport + "\n") + kPrompt + "\r\n"},
    {"SIGSTOP, then bg", Stop::kStopSignalThenBg,
     withCrlf(kWorkedListing + kReport + "\n") + kPrompt},
};

using StoppedJob = KeyWaitCase<std::tuple<StopCase, int> >;

TEST_P(StoppedJob, EndsWhenKilled) {
    const auto& [way, signal_number] = GetParam();
    TerminalRun run =
        startOnTerminal(dir, {.inBackground = way.stop == Stop::kStartedInBackground});
    if (way.stop == Stop::kCtrlZ) {
        ASSERT_TRUE(awaitPrompts(run));
        type(run, "\x1a");
    } else if (way.stop == Stop::kStopSignalThenBg) {
        ASSERT_TRUE(awaitPrompts(run));
        kill(run.program, SIGSTOP);
        EXPECT_EQ(nextEvent(run), "stopped raw");
        tellShell(run, "bg");
    }
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    tellShell(run, "kill " + std::to_string(signal_number));
    EXPECT_EQ(nextEvent(run), killedWithTheTerminalBack(signal_number));
    finish(run);
    EXPECT_EQ(run.output, way.shown);
}

// As "kill %1" does it: the signal, then SIGCONT. The job ends at once,
// from the background, however it stopped; and where it stopped after the
// prompt without a chance to end the line (SIGSTOP, then "bg"), it leaves
// that line and the terminal to the shell in front.
INSTANTIATE_TEST_SUITE_P(KeyWait, StoppedJob,
                         testing::Combine(testing::ValuesIn(kStopCases),
                                          testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const testing::TestParamInfo<StoppedJob::ParamType>& tested) {
                             return caseName(std::get<0>(tested.param).name) + "_Kill" +
                                    std::to_string(std::get<1>(tested.param));
                         });

// A background program that may not stop at the terminal (SIGTTOU ignored
// or blocked) does not wait: it leaves the terminal's settings and the line
// typed for the shell as they are.
struct MayNotStopCase {
    const char* name;
    std::vector<int> ignored;
    std::vector<int> blocked;
};

void PrintTo(const MayNotStopCase& c, std::ostream* out) { *out << c.name; }

const MayNotStopCase kMayNotStopCases[] = {
    {"SIGTTOU ignored", {SIGTTOU}, {}},
    {"SIGTTOU and SIGTTIN ignored", {SIGTTOU, SIGTTIN}, {}},
    {"SIGTTOU blocked", {}, {SIGTTOU}},
};

using MayNotStop = KeyWaitCase<MayNotStopCase>;

TEST_P(MayNotStop, BackgroundJobEndsWithoutTouchingTheTerminal) {
    const std::string typed = "typed\n";
    TerminalRun run = startOnTerminal(dir, {.inBackground = true,
                                            .ignoredSignals = GetParam().ignored,
                                            .blockedSignals = GetParam().blocked,
                                            .typedAhead = typed});
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0, static_cast<int>(typed.size())));
    finish(run);
    EXPECT_EQ(run.output, withCrlf(typed + kWorkedListing + kReport + "\n"));
}

INSTANTIATE_TEST_SUITE_P(KeyWait, MayNotStop, testing::ValuesIn(kMayNotStopCases),
                         nameOfCase<MayNotStopCase>);

// Signals and keys that come while the program changes the terminal's
// settings: each tcsetattr of the program is held up, and the second event
// comes while it is. A control key that comes once line mode is back is
// echoed by the terminal, as it is for any program.
constexpr int kTcsetattrDelay = 600;  // milliseconds
constexpr int kIntoTheDelay = 200;    // when the second event comes

struct RaceCase {
    const char* name;
    SignalCase first;                 // a key, or a signal
    SignalCase second;                // comes while the first changes the settings
    std::vector<std::string> events;  // what the shell reports, "fg" sent after a stop
    std::string afterPrompt;
};

void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

const SignalCase kCtrlZ = {"Ctrl-Z", SIGTSTP, "\x1a"};
const SignalCase kCtrlC = {"Ctrl-C", SIGINT, "\x03"};

const RaceCase kRaceCases[] = {
    {"Ctrl-Z while the key's end puts the settings back",
     {"a key", 0, "k"},
     kCtrlZ,
     {"stopped cooked", exitedWithTheTerminalBack(0)},
     "\r\n^Z"},
    {"Ctrl-Z while Ctrl-C puts the settings back",
     kCtrlC,
     kCtrlZ,
     {killedWithTheTerminalBack(SIGINT)},
     "\r\n^Z"},
    {"Ctrl-C while SIGTERM puts the settings back",
     {"SIGTERM", SIGTERM, nullptr},
     kCtrlC,
     {killedWithTheTerminalBack(SIGTERM)},
     "\r\n^C"},
};

// Holding up tcsetattr takes a preload, loaded natively only.
bool tcsetattrCanBeHeldUp() {
#ifdef RYCHECK_SLOW_TCSETATTR
    return !runsThroughEmulator();
#else
    return false;
#endif
}

using Race = KeyWaitCase<RaceCase>;

// Signals and keys that come while the program changes the terminal's
// settings: each tcsetattr of the program is held up, and the second event
// comes while it is. A control key that comes once line mode is back is
// echoed by the terminal, as it is for any program.
TEST_P(Race, LeavesNoTerminalRaw) {
    if (!tcsetattrCanBeHeldUp()) {
        GTEST_SKIP() << "holding up tcsetattr needs LD_PRELOAD, outside an emulator";
    }
    const RaceCase& c = GetParam();
    TerminalRun run = startOnTerminal(dir, {.tcsetattrDelayMilliseconds = kTcsetattrDelay});
    ASSERT_TRUE(awaitPrompts(run));
    sendSignal(run, c.first);
    pauseFor(kIntoTheDelay);
    sendSignal(run, c.second);
    for (const std::string& event : c.events) {
        EXPECT_EQ(nextEvent(run), event);
        if (event.rfind("stopped", 0) == 0) {
            tellShell(run, "fg");
        }
    }
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), c.afterPrompt);
}

INSTANTIATE_TEST_SUITE_P(KeyWait, Race, testing::ValuesIn(kRaceCases), nameOfCase<RaceCase>);

// Ctrl-Z while the wait sets itself up: the stop comes once the prompt is
// out, on a line of its own.
TEST_F(KeyWait, CtrlZWhileTheWaitSetsItselfUpStopsAfterThePrompt) {
    if (!tcsetattrCanBeHeldUp()) {
        GTEST_SKIP() << "holding up tcsetattr needs LD_PRELOAD, outside an emulator";
    }
    TerminalRun run = startOnTerminal(dir, {.tcsetattrDelayMilliseconds = kTcsetattrDelay});
    ASSERT_TRUE(readUntil(run.terminal, run.output, kReport)) << run.output;
    pauseFor(kIntoTheDelay);
    type(run, "\x1a");
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    bringToTheFrontAndPressAKey(run, 2);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n" + kPrompt + "\r\n");
}

}  // namespace

#endif
