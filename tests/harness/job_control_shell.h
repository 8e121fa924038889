#pragma once

// A stand-in for an interactive shell with job control, for the tests of the
// key wait: it starts the program as a job on a pseudo-terminal, in front or
// in the background, reports each stop and the end with the terminal's
// settings as the program left them, and after a stop does as the test tells
// it ("fg", "bg", "kill N"). The test types on the terminal's other side and
// reads what it shows.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "test_files.h"

// The wait's prompt, as the program prints it.
inline const std::string kPrompt = "Press any key to continue . . . ";

// How long a wait for what must come (a report, a prompt) lasts by default.
// Each wait ends as soon as it comes, so a passing test never waits this
// out; it is long so that a machine busy with far more than it has cores
// for cannot fail a test by a stall. A test that expects nothing gives a
// short time of its own.
inline constexpr int kAwaitMilliseconds = 20000;

// How the program is started on the terminal.
struct Start {
    bool inputFromNullDevice = false;          // standard input is not the terminal
    bool outputToFile = false;                 // standard output goes to "output.txt"
    bool inBackground = false;                 // as "rycheck &": the shell keeps the terminal
    bool nonBlockingTerminal = false;          // O_NONBLOCK left on the terminal by another program
    std::vector<int> ignoredSignals = {};      // set to ignored before the program starts
    std::vector<int> blockedSignals = {};      // blocked before the program starts
    std::string typedAhead = {};               // a line typed for the shell before the start
    int tcsetattrDelayMilliseconds = 0;        // every tcsetattr of the program returns this late
    int tcsetattrDelayBeforeMilliseconds = 0;  // ... and takes effect this late
    bool newSession = false;                   // as "setsid rycheck": not its controlling terminal
    bool orphaned = false;                     // as "(rycheck &)": a background job whose parent
                                               // has gone, so that its job is orphaned
    bool shellPutsNothingBack = false;         // after a stop, as dash: the terminal's settings
                                               // stay as the program left them
    bool outputToSecondTerminal = false;       // standard output on a terminal of its own, whose
                                               // other side is TerminalRun::secondTerminal
};

// What the stand-in shell reports, one line per event, and the terminal's
// output.
struct TerminalRun {
    pid_t shell = -1;
    pid_t program = -1;       // for signalProgram; -1 for an orphaned one, and once done with
    int terminal = -1;        // our side of the pseudo-terminal
    int secondTerminal = -1;  // our side of the second one, with outputToSecondTerminal
    int events = -1;          // the shell's reports
    int commands = -1;        // what the shell is told to do after a stop
    std::string output;       // everything the terminal showed
    std::string pending;      // the shell's reports not yet taken
    std::string errorsPath;   // the program's standard error, a file that must stay empty
};

// Starts the shell on a new pseudo-terminal and the program under it, in
// `dir`. The shell reports on `events`:
//   "stopped cooked" or "stopped raw", the program's terminal settings as it stopped
//   "ended by status N" or "ended by signal N", then "cooked" or "raw" (the
//   settings) and "left N" (input bytes still unread on the terminal)
// and after each stop waits for one command: "fg" continues the job in
// front, "bg" in the background, "kill N" sends it signal N, then SIGCONT,
// as kill does to a stopped job.
TerminalRun startOnTerminal(const ScratchDir& dir, const Start& start = {});

// An orphaned program is not the shell's child: the shell sees it end when
// the program's copy of a pipe closes, and reports "ended cooked left N" (or
// "ended raw ..."), without its status; or "still running" when it has not
// ended within ten seconds, and then kills it where the system gives a
// handle that reaches that process alone (Linux's pidfd).

// Sends `signal` to the program alone, as kill PID does. Until finish() the
// program's ID is sure to be the program's, whether it runs or has ended:
// see runShell in job_control_shell.cpp.
void signalProgram(const TerminalRun& run, int signal);

// The shell's next report, or "" when it has none within `milliseconds`.
std::string nextEvent(TerminalRun& run, int milliseconds = kAwaitMilliseconds);

// Tells the shell what to do after a stop.
void tellShell(const TerminalRun& run, const std::string& command);

// Types `keys` on the terminal.
void type(const TerminalRun& run, const std::string& keys);

void pauseFor(int milliseconds);

// Appends what `from` delivers to `into` until `marker` is in it; false when
// `from` ends or stays quiet for `milliseconds` first.
bool readUntil(int from, std::string& into, const std::string& marker,
               int milliseconds = kAwaitMilliseconds);

// Waits until the terminal has shown the prompt `count` times in all.
bool awaitPrompts(TerminalRun& run, std::size_t count = 1);

// Kills the stand-in shell, the session's leader (SIGKILL), while the
// terminal stays open, as a shell killed with kill -9 or by the OOM killer
// under tmux with remain-on-exit; the kernel then sends SIGHUP to the job in
// front and takes the terminal from the session. Then waits as the
// program's new parent (Linux: the test process makes itself a subreaper)
// for its end, typing `key` on the terminal first unless it is empty, and
// reports it as the shell would, "ended by status N cooked" or "ended by
// signal N raw", the settings as the test's side of the terminal reads them;
// "" when the program has not ended within `milliseconds`, and it is then
// killed. Either way the program is reaped. Only where orphansCanBeAwaited().
std::string killTheShellAndAwaitTheEnd(TerminalRun& run, const std::string& key,
                                       int milliseconds = kAwaitMilliseconds);

// Whether the test process can be made the parent of the orphans of its
// children (a subreaper): Linux can, qemu's user mode does not pass it on.
bool orphansCanBeAwaited();

// Ends the run: the shell kills a program that is still waiting after a
// failed test, and the rest of what the terminal shows is collected. The
// program's standard error is a file of its own, not the terminal: a run
// that wrote anything there fails the test (expectNoStandardError).
void finish(TerminalRun& run);

// The shell's report of a program that ended, with the terminal in line mode
// again and `left` bytes of input unread: none, unless the test typed some
// for the shell.
std::string exitedWithTheTerminalBack(int code, int left = 0);
std::string killedWithTheTerminalBack(int signal);

// Whether the running program has the library that holds up tcsetattr
// loaded (Linux: its memory map names it), so that a test of what comes in
// the middle of a change of settings cannot pass without the hold-up.
bool holdsUpTcsetattr(const TerminalRun& run);

// What the terminal showed after the first prompt.
std::string afterThePrompt(const std::string& output);
