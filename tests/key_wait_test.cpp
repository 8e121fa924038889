// The wait at the end of a run, on a real (pseudo-)terminal, under a stand-in
// for an interactive shell with job control (POSIX only).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "expected_output.h"
#include "job_control_shell.h"
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

namespace {

// What the run shows before the wait: the worked genome's listing and the
// report of its one read, ACC; on the terminal, with CR LF line ends.
const std::string kOutput = workedRun({ry("ryy")});
const std::string kShown = withCrlf(kOutput);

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

// Stopped twice, each time by `stop` and then "fg": the shell reports each
// stop with the terminal's settings `stopped`, the wait shows its prompt
// again after each, on a new line, and one key ends it without an echo.
void stopTwiceThenPressAKey(TerminalRun& run, const std::function<void()>& stop,
                            const std::string& stopped) {
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    for (std::size_t time = 1; time <= 2; ++time) {
        stop();
        EXPECT_EQ(nextEvent(run), stopped) << "stop " << time;
        tellShell(run, "fg");
        ASSERT_TRUE(awaitPrompts(run, 1 + time)) << run.output;
    }
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n" + kPrompt + "\r\n" + kPrompt + "\r\n")
        << "the key is not echoed";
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
    EXPECT_TRUE(run.output.starts_with(kShown + kPrompt)) << "the prompt right after the output\n"
                                                          << run.output;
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

// A long listing reaches a terminal left non-blocking whole: the output
// waits whenever the terminal takes no more for now, as when nobody reads it
// for a while.
TEST(KeyWaitOutput, NonBlockingTerminalGetsTheWholeListing) {
    const std::string bases = scrambledBases(200000);
    const ScratchDir dir(bases, "ACC\n");
    TerminalRun run = startOnTerminal(dir, {.nonBlockingTerminal = true});
    pauseFor(300);  // the terminal fills up meanwhile
    ASSERT_TRUE(awaitPrompts(run));
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_TRUE(sameText(run.output, withCrlf(outputFor(bases, {"ACC"})) + kPrompt + "\r\n"));
}

TEST_F(KeyWait, NoWaitUnlessBothStreamsAreTheTerminal) {
    const struct {
        const char* name;
        Start start;
    } cases[] = {
        {"output to a file", {.outputToFile = true}},
        {"input from the null device", {.inputFromNullDevice = true}},
        {"a terminal that is not its controlling terminal (setsid)", {.newSession = true}},
    };
    for (const auto& c : cases) {
        TerminalRun run = startOnTerminal(dir, c.start);
        EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0)) << c.name;
        finish(run);
        EXPECT_EQ(run.output.find(kPrompt), std::string::npos) << c.name << ": " << run.output;
        if (c.start.outputToFile) {
            EXPECT_EQ(readWholeFile(dir.file("output.txt")), kOutput);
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
        signalProgram(run, c.signal);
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
// the terminal, the rest are sent with kill. Some are left out under an
// emulator: qemu's user mode keeps the last real-time signals of the host
// for itself and cannot pass them on between emulated programs, and it takes
// the signals of a processor fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP) for itself: one sent with kill may end the emulated program by
// another signal, or even when the program ignores it.
std::vector<SignalCase> endingSignals() {
    std::vector<SignalCase> cases = {{"Ctrl-C", SIGINT, "\x03"},
                                     {"Ctrl-backslash", SIGQUIT, "\x1c"}};
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number == SIGINT || signal_number == SIGQUIT || signal_number == SIGKILL) {
            continue;
        }
        const bool qemuKeepsIt =
#ifdef SIGRTMAX
            signal_number == SIGRTMAX ||
#endif
            signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGILL ||
            signal_number == SIGFPE || signal_number == SIGTRAP;
        if (qemuKeepsIt && runsThroughEmulator()) {
            continue;
        }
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

// The stops a program may catch: Ctrl-Z from the terminal, and SIGTSTP,
// SIGTTIN and SIGTTOU sent with kill.
const SignalCase kCatchableStops[] = {
    {"Ctrl-Z", SIGTSTP, "\x1a"},
    {"SIGTSTP", SIGTSTP, nullptr},
    {"SIGTTIN", SIGTTIN, nullptr},
    {"SIGTTOU", SIGTTOU, nullptr},
};

// Every signal the wait handles.
std::vector<SignalCase> handledSignals() {
    std::vector<SignalCase> cases = endingSignals();
    cases.insert(cases.end(), std::begin(kCatchableStops), std::end(kCatchableStops));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KeyWait, IgnoredSignal, testing::ValuesIn(handledSignals()),
                         nameOfCase<SignalCase>);

// Each puts the terminal's settings back before the program stops, as the
// shell expects of a stopped job, whatever the shell does itself.
using CatchableStop = KeyWaitCase<SignalCase>;

TEST_P(CatchableStop, PutsTheTerminalBackAndTheWaitGoesOnAfterEachFg) {
    const SignalCase& c = GetParam();
    TerminalRun run = startOnTerminal(dir, {.shellPutsNothingBack = true});
    stopTwiceThenPressAKey(
        run, [&] { sendSignal(run, c); }, "stopped cooked");
}

INSTANTIATE_TEST_SUITE_P(KeyWait, CatchableStop, testing::ValuesIn(kCatchableStops),
                         nameOfCase<SignalCase>);

// SIGSTOP cannot be caught, so the terminal stays as it is while the program
// stands stopped. Once continued, the program sets up the wait again and
// shows the prompt on a new line, whether the shell put its own settings
// back meanwhile or, as dash does, left the wait's; and whatever the program
// was started with: SIGCONT ignored or blocked, the continue happens all the
// same.
struct UncaughtStopCase {
    const char* name;
    Start start;
};

void PrintTo(const UncaughtStopCase& c, std::ostream* out) { *out << c.name; }

const UncaughtStopCase kUncaughtStopCases[] = {
    {"sigcont as usual", {}},
    {"sigcont ignored", {.ignoredSignals = {SIGCONT}}},
    {"sigcont blocked", {.blockedSignals = {SIGCONT}}},
    {"under a shell that puts nothing back", {.shellPutsNothingBack = true}},
};

using StopThatCannotBeCaught = KeyWaitCase<UncaughtStopCase>;

// Twice over: a continue must leave the wait as able to notice the next one
// as it was before.
TEST_P(StopThatCannotBeCaught, LetsTheWaitSetItselfUpAgain) {
    TerminalRun run = startOnTerminal(dir, GetParam().start);
    stopTwiceThenPressAKey(
        run, [&] { signalProgram(run, SIGSTOP); }, "stopped raw");
}

INSTANTIATE_TEST_SUITE_P(KeyWait, StopThatCannotBeCaught, testing::ValuesIn(kUncaughtStopCases),
                         nameOfCase<UncaughtStopCase>);

// Signals that do not end a program change nothing during the wait: a window
// resize, a child's end, urgent data. No second prompt, and one key ends it.
const SignalCase kHarmlessSignals[] = {
    {"SIGWINCH", SIGWINCH, nullptr},
    {"SIGCHLD", SIGCHLD, nullptr},
    {"SIGURG", SIGURG, nullptr},
};

using HarmlessSignal = KeyWaitCase<SignalCase>;

TEST_P(HarmlessSignal, ChangesNothing) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    sendSignal(run, GetParam());
    EXPECT_EQ(nextEvent(run, 300), "") << "the wait went on";
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(KeyWait, HarmlessSignal, testing::ValuesIn(kHarmlessSignals),
                         nameOfCase<SignalCase>);

// Output suspended at the terminal (Ctrl-S, XOFF): a signal still ends the
// program at once, its terminal put back, and the prompt's line stays open
// rather than wait for the terminal. A stop does the same, and after "fg"
// the prompt waits for the terminal to take it, on a new line.
constexpr char kSuspendOutput[] = "\x13";
constexpr char kResumeOutput[] = "\x11";

TEST_F(KeyWait, SignalWhileTheOutputIsSuspendedEndsTheProgramAtOnce) {
    TerminalRun run = startOnTerminal(dir);
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    type(run, kSuspendOutput);
    pauseFor(100);
    signalProgram(run, SIGTERM);
    EXPECT_EQ(nextEvent(run, 2000), killedWithTheTerminalBack(SIGTERM));
    type(run, kResumeOutput);
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "");
}

// Stopped (SIGTSTP from kill) while the output is suspended, then "fg".
void stopWhileTheOutputIsSuspended(TerminalRun& run) {
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    type(run, kSuspendOutput);
    pauseFor(100);
    signalProgram(run, SIGTSTP);
    EXPECT_EQ(nextEvent(run, 2000), "stopped cooked");
    tellShell(run, "fg");
    pauseFor(300);
}

TEST_F(KeyWait, AfterAStopWhileTheOutputIsSuspendedThePromptWaitsForTheTerminal) {
    TerminalRun run = startOnTerminal(dir);
    stopWhileTheOutputIsSuspended(run);
    type(run, kResumeOutput);
    ASSERT_TRUE(awaitPrompts(run, 2)) << run.output;
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(0));
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n" + kPrompt + "\r\n");
}

TEST_F(KeyWait, SignalWhileThePromptWaitsForTheTerminalEndsTheProgramAtOnce) {
    TerminalRun run = startOnTerminal(dir);
    stopWhileTheOutputIsSuspended(run);
    signalProgram(run, SIGTERM);
    EXPECT_EQ(nextEvent(run, 2000), killedWithTheTerminalBack(SIGTERM));
    type(run, kResumeOutput);
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "");
}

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

// Standard output on a second terminal, which hangs up while the prompt
// waits: the key still ends the wait, and the prompt's line end that can no
// longer be written (EIO) makes the status 1, as any failed write does. The
// first terminal, standard input's, shows nothing.
TEST_F(KeyWait, PromptsLineEndThatFailsGivesStatus1) {
    TerminalRun run = startOnTerminal(dir, {.outputToSecondTerminal = true});
    std::string shown;
    ASSERT_TRUE(readUntil(run.secondTerminal, shown, kPrompt)) << shown;
    EXPECT_EQ(shown, kShown + kPrompt);
    close(run.secondTerminal);  // its other side hangs up
    run.secondTerminal = -1;
    pauseFor(100);
    type(run, "k");
    EXPECT_EQ(nextEvent(run), exitedWithTheTerminalBack(1));
    finish(run);
    EXPECT_EQ(run.output, "");
}

// The session's leader dies while the terminal stays open: the settings are
// the wait's own and nobody is in front, so they go back, whether SIGHUP
// ends the program or, SIGHUP ignored, a key ends the wait.
struct LeaderDiesCase {
    const char* name;
    std::vector<int> ignored;
    std::string key;
    std::string end;
};

void PrintTo(const LeaderDiesCase& c, std::ostream* out) { *out << c.name; }

const LeaderDiesCase kLeaderDiesCases[] = {
    {"sighup as usual", {}, "", "ended by signal " + std::to_string(SIGHUP) + " cooked"},
    {"sighup ignored, then a key", {SIGHUP}, "k", "ended by status 0 cooked"},
};

using LeaderDies = KeyWaitCase<LeaderDiesCase>;

TEST_P(LeaderDies, TheTerminalIsHandedBack) {
    if (!orphansCanBeAwaited()) {
        GTEST_SKIP() << "no subreaper here (Linux has them; qemu's user mode does not pass "
                        "them on) to see the orphaned program end";
    }
    const LeaderDiesCase& c = GetParam();
    TerminalRun run = startOnTerminal(dir, {.ignoredSignals = c.ignored});
    ASSERT_TRUE(awaitPrompts(run)) << run.output;
    EXPECT_EQ(killTheShellAndAwaitTheEnd(run, c.key), c.end);
    finish(run);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(KeyWait, LeaderDies, testing::ValuesIn(kLeaderDiesCases),
                         nameOfCase<LeaderDiesCase>);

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
    {"rycheck &", Stop::kStartedInBackground, kShown},
    {"Ctrl-Z", Stop::kCtrlZ, kShown + kPrompt + "\r\n"},
    {"SIGSTOP, then bg", Stop::kStopSignalThenBg, kShown + kPrompt},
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
        signalProgram(run, SIGSTOP);
        EXPECT_EQ(nextEvent(run), "stopped raw");
        tellShell(run, "bg");
    }
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    tellShell(run, "kill " + std::to_string(signal_number));
    EXPECT_EQ(nextEvent(run), killedWithTheTerminalBack(signal_number));
    finish(run);
    EXPECT_EQ(run.output, way.shown);
}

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
    EXPECT_EQ(run.output, withCrlf(typed) + kShown);
}

INSTANTIATE_TEST_SUITE_P(KeyWait, MayNotStop, testing::ValuesIn(kMayNotStopCases),
                         nameOfCase<MayNotStopCase>);

// Nor does one whose job is orphaned, as "(rycheck &)" leaves it: it could
// never be brought to the front, and ends at once.
TEST_F(KeyWait, OrphanedBackgroundJobEndsWithoutTouchingTheTerminal) {
    const std::string typed = "typed\n";
    TerminalRun run = startOnTerminal(dir, {.typedAhead = typed, .orphaned = true});
    EXPECT_EQ(nextEvent(run, 15000), "ended cooked left " + std::to_string(typed.size()));
    finish(run);
    EXPECT_EQ(run.output, withCrlf(typed) + kShown);
}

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

TEST_P(Race, LeavesNoTerminalRaw) {
    if (!tcsetattrCanBeHeldUp()) {
        GTEST_SKIP() << "holding up tcsetattr needs LD_PRELOAD, outside an emulator";
    }
    const RaceCase& c = GetParam();
    TerminalRun run = startOnTerminal(dir, {.tcsetattrDelayMilliseconds = kTcsetattrDelay});
    ASSERT_TRUE(awaitPrompts(run));
    ASSERT_TRUE(holdsUpTcsetattr(run)) << "the preload is not in the program";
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

// Stopped (SIGSTOP) and sent to the background (bg) between finding itself
// in front and changing the terminal's settings: the change is not made from
// the background, where the terminal is the shell's; the job stops at the
// terminal instead, and "fg" brings it to its wait.
TEST_F(KeyWait, StoppedAndSentToTheBackgroundBeforeTheChangeLeavesTheTerminalAlone) {
    if (!tcsetattrCanBeHeldUp()) {
        GTEST_SKIP() << "holding up tcsetattr needs LD_PRELOAD, outside an emulator";
    }
    TerminalRun run = startOnTerminal(
        dir, {.tcsetattrDelayBeforeMilliseconds = kTcsetattrDelay, .shellPutsNothingBack = true});
    ASSERT_TRUE(readUntil(run.terminal, run.output, kShown)) << run.output;
    ASSERT_TRUE(holdsUpTcsetattr(run)) << "the preload is not in the program";
    pauseFor(kIntoTheDelay);
    signalProgram(run, SIGSTOP);
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    tellShell(run, "bg");
    EXPECT_EQ(nextEvent(run), "stopped cooked") << "the settings changed from the background";
    bringToTheFrontAndPressAKey(run, 1);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n");
}

// "rycheck &", then "fg" under a shell that puts nothing back (dash), and
// Ctrl-C while the program, now in front, sets the terminal's settings: the
// signal waits until they are set and counted as the wait's, and then ends
// the program with the terminal put back.
TEST_F(KeyWait, CtrlCAfterFgWhileTheSettingsAreSetPutsThemBack) {
    if (!tcsetattrCanBeHeldUp()) {
        GTEST_SKIP() << "holding up tcsetattr needs LD_PRELOAD, outside an emulator";
    }
    TerminalRun run = startOnTerminal(dir, {.inBackground = true,
                                            .tcsetattrDelayMilliseconds = kTcsetattrDelay,
                                            .shellPutsNothingBack = true});
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    ASSERT_TRUE(holdsUpTcsetattr(run)) << "the preload is not in the program";
    tellShell(run, "fg");
    pauseFor(kIntoTheDelay);
    type(run, "\x03");
    EXPECT_EQ(nextEvent(run), killedWithTheTerminalBack(SIGINT));
    finish(run);
}

// Ctrl-Z while the wait sets itself up: the stop comes once the prompt is
// out, on a line of its own.
TEST_F(KeyWait, CtrlZWhileTheWaitSetsItselfUpStopsAfterThePrompt) {
    if (!tcsetattrCanBeHeldUp()) {
        GTEST_SKIP() << "holding up tcsetattr needs LD_PRELOAD, outside an emulator";
    }
    TerminalRun run = startOnTerminal(dir, {.tcsetattrDelayMilliseconds = kTcsetattrDelay});
    ASSERT_TRUE(readUntil(run.terminal, run.output, kShown)) << run.output;
    ASSERT_TRUE(holdsUpTcsetattr(run)) << "the preload is not in the program";
    pauseFor(kIntoTheDelay);
    type(run, "\x1a");
    EXPECT_EQ(nextEvent(run), "stopped cooked");
    bringToTheFrontAndPressAKey(run, 2);
    EXPECT_EQ(afterThePrompt(run.output), "\r\n" + kPrompt + "\r\n");
}

}  // namespace
