#include "job_control_shell.h"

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
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>

#include "read_stream.h"
#include "run_program.h"

namespace {

// Appends what `from` delivers to `into` until `enough` holds. False when
// `from` ends or stays quiet for `milliseconds` first, so a test fails
// rather than hangs, and once `into` holds kLargestOutput bytes, so that a
// program that writes without end fails it too.
bool readUntilEnough(int from, std::string& into, int milliseconds,
                     const std::function<bool(std::string_view)>& enough) {
    const ReadEnd end = readFrom(from, into, {.quietMilliseconds = milliseconds}, enough);
    if (end == ReadEnd::kFull) {
        ADD_FAILURE() << "the terminal showed " << (kLargestOutput >> 20)
                      << " MiB or more, the most a test takes from it";
    }
    return end == ReadEnd::kEnough;
}

// Takes the next line of what `from` delivers, keeping the rest in `buffer`.
bool readLine(int from, std::string& buffer, std::string& line, int milliseconds) {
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

// The file that takes the program's standard error in `dir`.
std::string errorsFile(const ScratchDir& dir) { return dir.file("terminal-run-stderr"); }

// `output`, when not -1, is the program's standard output.
[[noreturn]] void startProgram(const ScratchDir& dir, const Start& start, int output) {
    // Job control as a shell does it: a process group of its own, in front
    // unless started in the background. A new session has no controlling
    // terminal at all.
    if (start.newSession) {
        setsid();
    } else {
        setpgid(0, 0);
        if (!start.inBackground && !start.orphaned) {
            tcsetpgrp(STDIN_FILENO, getpid());
        }
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : start.blockedSignals) {
        sigaddset(&blocked, signal_number);
    }
    // These alone, whatever the test process blocks.
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    const rlimit noCore = {0, 0};  // SIGQUIT and others would leave one behind
    setrlimit(RLIMIT_CORE, &noCore);
    // The sanitizers' runtime takes SIGSEGV, SIGBUS and SIGFPE for itself,
    // even when they were ignored at the start; here they are the program's.
    std::string sanitizerOptions = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
#ifdef RYCHECK_SLOW_TCSETATTR
    if (start.tcsetattrDelayMilliseconds != 0 || start.tcsetattrDelayBeforeMilliseconds != 0) {
        setenv("RYCHECK_TEST_TCSETATTR_DELAY_MS",
               std::to_string(start.tcsetattrDelayMilliseconds).c_str(), 1);
        setenv("RYCHECK_TEST_TCSETATTR_DELAY_BEFORE_MS",
               std::to_string(start.tcsetattrDelayBeforeMilliseconds).c_str(), 1);
        // The loader splits LD_PRELOAD at spaces and colons, which the path
        // of a build tree may hold: a link in the run's folder, its name
        // free of both, stands for the library. The program starts there.
        const std::string link = dir.file("slow_tcsetattr.so");
        if (symlink(RYCHECK_SLOW_TCSETATTR, link.c_str()) != 0) {
            _exit(126);
        }
        setenv("LD_PRELOAD", "./slow_tcsetattr.so", 1);
        // The sanitizers' runtime wants to be loaded first; here it comes second.
        sanitizerOptions += ":verify_asan_link_order=0";
    }
#endif
    setenv("ASAN_OPTIONS", sanitizerOptions.c_str(), 1);
    // execRycheck sets the ignored signals, last.
    execRycheck(dir,
                {.inputFromTest = !start.inputFromNullDevice,
                 .outputPath = start.outputToFile ? "output.txt" : "",
                 .outputDescriptor = output,
                 .ignoredSignals = start.ignoredSignals},
                errorsFile(dir));
}

// The number of bytes the terminal holds for a reader in line mode.
int lineInputWaiting(int terminal) {
    int bytes = 0;
    return ioctl(terminal, FIONREAD, &bytes) == 0 ? bytes : 0;
}

// A handle on a process (a pidfd) that reaches it or nothing, whatever
// becomes of its ID; -1 where the system has none. It is that process's
// only when taken while the ID is held: here, by a parent that waits for
// the call and does not reap it. (Through syscall: glibc 2.36's
// <sys/pidfd.h> cannot be included from C++.)
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
int handleOn(pid_t process) { return static_cast<int>(syscall(SYS_pidfd_open, process, 0)); }
void killThrough(int handle) { syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0); }
#else
int handleOn(pid_t) { return -1; }
void killThrough(int) {}
#endif

// Starts the program in the background from a child that ends at once, as
// "(rycheck &)" does: its job is then orphaned, and the program is no child
// of this shell. It holds the write end of `alive` until it ends. Returns
// its process ID, and a handle on it in `handle`, taken while its first
// parent still holds the ID.
pid_t startOrphaned(const ScratchDir& dir, const Start& start, int output, int alive[2],
                    int& handle) {
    int handOver[2];
    int release[2];
    if (pipe(handOver) != 0 || pipe(release) != 0) {
        _exit(1);
    }
    const pid_t parent = fork();
    if (parent == 0) {
        close(release[1]);
        const pid_t self = getpid();
        const pid_t program = fork();
        if (program == 0) {
            close(alive[0]);
            // Orphaned before it starts: a job whose parent is still there
            // would stop at the terminal first, and be hung up when orphaned.
            while (getppid() == self) {
                usleep(1000);
            }
            startProgram(dir, start, output);
        }
        [[maybe_unused]] const ssize_t told = write(handOver[1], &program, sizeof program);
        char none = 0;
        [[maybe_unused]] const ssize_t released = read(release[0], &none, 1);
        _exit(0);
    }
    close(alive[1]);
    close(release[0]);
    pid_t program = -1;
    if (read(handOver[0], &program, sizeof program) != sizeof program) {
        _exit(1);
    }
    handle = handleOn(program);
    close(release[1]);
    waitpid(parent, nullptr, 0);
    return program;
}

// Returns once the test has closed `commands`: finish(), or the end of the
// test process. What comes on it meanwhile is dropped.
void awaitTheTestsEnd(int commands) {
    char chunk[256];
    for (;;) {
        const ssize_t got = read(commands, chunk, sizeof chunk);
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return;
        }
    }
}

// Waits until the orphaned program's end of `alive` closes, and reports it;
// then waits for the test's end. One still running after the limit is
// killed through `handle`, never by its ID: nothing holds that ID, which
// another process may have by then. Without a handle it is not signalled.
[[noreturn]] void reportOrphanedEnd(int handle, int alive, int events, int commands) {
    pollfd ended = {alive, POLLIN, 0};
    const int limit = runsThroughEmulator() ? 40000 : 10000;
    if (poll(&ended, 1, limit) != 1) {
        if (handle >= 0) {
            killThrough(handle);
        }
        report(events, "still running");
    } else {
        const std::string settings = isCooked(STDIN_FILENO) ? "cooked" : "raw";
        report(events, "ended " + settings + " left " + std::to_string(pendingInput(STDIN_FILENO)));
    }
    awaitTheTestsEnd(commands);
    _exit(0);
}

// The shell's handler of SIGCHLD writes a byte to this pipe, so that the
// shell's wait for the program can watch the test's commands at the same
// time: the test may end while the program runs.
int childChanged[2] = {-1, -1};

extern "C" void noteTheChange(int) {
    const int saved_errno = errno;
    [[maybe_unused]] const ssize_t noted = write(childChanged[1], "c", 1);
    errno = saved_errno;
}

// The pipe is non-blocking (a full one has noted enough) and closed in the
// program, where the handler is gone too.
void noteChildChanges() {
    if (pipe(childChanged) != 0) {
        _exit(1);
    }
    for (const int end : childChanged) {
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action = {};
    action.sa_handler = noteTheChange;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

// The test is done with a program that still runs or stands stopped: it is
// killed (SIGKILL ends a stopped one too) and reaped, and the shell ends.
// The program starts no processes of its own: its job is the program alone.
[[noreturn]] void endTheJob(pid_t program) {
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    _exit(0);
}

// After the program's end: the report, then the test's end, and only then
// the program reaped.
[[noreturn]] void reportTheEnd(pid_t program, const siginfo_t& end, const std::string& settings,
                               int events, int commands) {
    std::string ended = end.si_code == CLD_EXITED ? "ended by status " : "ended by signal ";
    ended += std::to_string(end.si_status) + " " + settings + " left ";
    ended += std::to_string(pendingInput(STDIN_FILENO));
    report(events, ended);
    awaitTheTestsEnd(commands);
    waitpid(program, nullptr, 0);
    _exit(0);
}

enum class Change { kStopped, kEnded, kTestEnded };

// Waits until the program stops or ends (`end` then says how), or the test
// ends (commands that come meanwhile are kept in `buffer`). Either is only
// looked at (WNOWAIT): an ended program stays unreaped, and a stop is gone
// by the next wait, as the shell continues the program before it.
Change awaitChange(pid_t program, int commands, std::string& buffer, siginfo_t& end) {
    for (;;) {
        end = {};
        if (waitid(P_PID, static_cast<id_t>(program), &end,
                   WEXITED | WSTOPPED | WNOHANG | WNOWAIT) != 0) {
            // Not for an unreaped child; were it so, the program would be
            // no longer ours to signal.
            awaitTheTestsEnd(commands);
            _exit(1);
        }
        if (end.si_pid == program) {
            return end.si_code == CLD_STOPPED ? Change::kStopped : Change::kEnded;
        }
        // A change after the look above is noted in the pipe; poll sees it.
        pollfd ready[] = {{childChanged[0], POLLIN, 0}, {commands, POLLIN, 0}};
        if (poll(ready, 2, -1) <= 0) {
            continue;
        }
        char chunk[256];
        while (read(childChanged[0], chunk, sizeof chunk) > 0) {
        }
        if (ready[1].revents != 0) {
            const ssize_t got = read(commands, chunk, sizeof chunk);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                return Change::kTestEnded;
            }
            buffer.append(chunk, got > 0 ? static_cast<std::size_t>(got) : 0);
        }
    }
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
//
// Every signal for the program, the shell's and the test's, reaches it and
// no other process. Its ID, and so its group's, stays taken until it is
// reaped: the system gives a zombie's ID to no other process. The shell
// reaps it only once the test has closed `commands`, which the test does
// after its last signal (finish), and it does not exit before, on no path;
// it kills a program that still runs only then, and only by that ID. Should
// the shell die all the same, the program passes to the test process, a
// subreaper where it can be one (startOnTerminal), which does not reap it
// before the test is done with it either (killTheShellAndAwaitTheEnd).
// An orphaned program has no such parent: it is signalled only through a
// handle (reportOrphanedEnd), and the test gets no ID of it.
[[noreturn]] void runShell(const ScratchDir& dir, const Start& start, int output, int events,
                           int commands) {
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
    if (start.orphaned) {
        int alive[2];
        if (pipe(alive) != 0) {
            _exit(1);
        }
        int handle = -1;
        const pid_t program = startOrphaned(dir, start, output, alive, handle);
        report(events, "program " + std::to_string(program));
        reportOrphanedEnd(handle, alive[0], events, commands);
    }
    noteChildChanges();
    const pid_t program = fork();
    if (program < 0) {
        _exit(1);
    }
    if (program == 0) {
        startProgram(dir, start, output);
    }
    // Here as well as in the child, whichever comes first; but a process
    // that leads a group cannot start a session.
    if (!start.newSession) {
        setpgid(program, program);
        if (!start.inBackground) {
            tcsetpgrp(STDIN_FILENO, program);
        }
    }
    report(events, "program " + std::to_string(program));
    std::string buffer;
    for (;;) {
        siginfo_t end = {};
        const Change change = awaitChange(program, commands, buffer, end);
        if (change == Change::kTestEnded) {
            endTheJob(program);
        }
        const std::string settings = isCooked(STDIN_FILENO) ? "cooked" : "raw";
        tcsetpgrp(STDIN_FILENO, getpgrp());
        if (change == Change::kEnded) {
            reportTheEnd(program, end, settings, events, commands);
        }
        report(events, "stopped " + settings);
        if (!start.shellPutsNothingBack) {
            tcsetattr(STDIN_FILENO, TCSADRAIN, &shellSettings);
        }
        // No time limit: the test may take its time, and its end ends the wait.
        std::string command;
        if (!readLine(commands, buffer, command, -1)) {
            endTheJob(program);
        }
        if (command == "fg") {
            tcsetpgrp(STDIN_FILENO, program);
        } else if (command.rfind("kill ", 0) == 0) {
            kill(-program, std::atoi(command.c_str() + 5));
        }
        kill(-program, SIGCONT);
    }
}

// Makes the test process the parent of the orphans of its children, where
// it can be (Linux; qemu's user mode does not pass it on).
bool becomeASubreaper() {
#ifdef __linux__
    int on = 0;
    return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0 && prctl(PR_GET_CHILD_SUBREAPER, &on) == 0 &&
           on == 1;
#else
    return false;
#endif
}

}  // namespace

// Each time only what came since the time before is searched, so that a long
// output costs its length, not its length squared.
bool readUntil(int from, std::string& into, const std::string& marker, int milliseconds) {
    std::size_t searchFrom = 0;
    return readUntilEnough(from, into, milliseconds, [&](std::string_view read) {
        const bool found = read.find(marker, searchFrom) != std::string_view::npos;
        searchFrom = read.size() < marker.size() ? 0 : read.size() - marker.size() + 1;
        return found;
    });
}

TerminalRun startOnTerminal(const ScratchDir& dir, const Start& start) {
    // A test that tells a shell which has already gone gets a failed write
    // to report, not a SIGPIPE that ends every test of the process. (The
    // program itself starts with SIGPIPE at its default: execRycheck.)
    std::signal(SIGPIPE, SIG_IGN);
    // So that a program whose shell dies comes to the test, still unreaped.
    becomeASubreaper();
    TerminalRun run;
    run.errorsPath = errorsFile(dir);
    int eventEnds[2];
    int commandEnds[2];
    if (pipe(eventEnds) != 0 || pipe(commandEnds) != 0) {
        return run;
    }
    int output = -1;
    if (start.outputToSecondTerminal &&
        openpty(&run.secondTerminal, &output, nullptr, nullptr, nullptr) != 0) {
        return run;
    }
    run.shell = forkpty(&run.terminal, nullptr, nullptr, nullptr);
    if (run.shell == 0) {
        close(eventEnds[0]);
        close(commandEnds[1]);
        if (run.secondTerminal >= 0) {
            close(run.secondTerminal);
        }
        runShell(dir, start, output, eventEnds[1], commandEnds[0]);
    }
    close(eventEnds[1]);
    close(commandEnds[0]);
    if (output >= 0) {
        close(output);
    }
    run.events = eventEnds[0];
    run.commands = commandEnds[1];
    if (!start.typedAhead.empty()) {
        [[maybe_unused]] const ssize_t typed =
            write(run.terminal, start.typedAhead.data(), start.typedAhead.size());
    }
    // An orphaned program's ID is held by nobody: the test gets none.
    std::string line;
    if (readLine(run.events, run.pending, line, kAwaitMilliseconds) &&
        line.rfind("program ", 0) == 0 && !start.orphaned) {
        run.program = std::stoi(line.substr(8));
    }
    return run;
}

void signalProgram(const TerminalRun& run, int signal) {
    ASSERT_GT(run.program, 0) << "no program to signal";
    ASSERT_EQ(kill(run.program, signal), 0) << "signal " << signal << ": " << std::strerror(errno);
}

std::string nextEvent(TerminalRun& run, int milliseconds) {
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

bool awaitPrompts(TerminalRun& run, std::size_t count) {
    std::size_t seen = 0;
    std::size_t searchFrom = 0;
    return readUntilEnough(
        run.terminal, run.output, kAwaitMilliseconds, [&](std::string_view shown) {
            for (std::size_t at = shown.find(kPrompt, searchFrom); at != std::string_view::npos;
                 at = shown.find(kPrompt, at + kPrompt.size())) {
                ++seen;
                searchFrom = at + kPrompt.size();
            }
            searchFrom = std::max(
                searchFrom, shown.size() < kPrompt.size() ? 0 : shown.size() - kPrompt.size() + 1);
            return seen >= count;
        });
}

void finish(TerminalRun& run) {
    // The shell now kills a program that still runs or stands stopped,
    // reaps it and ends: the terminal's other side closes.
    run.program = -1;
    if (run.commands >= 0) {
        close(run.commands);
        run.commands = -1;
    }
    readUntil(run.terminal, run.output, "\x01never printed");
    if (run.shell > 0) {
        waitpid(run.shell, nullptr, 0);
        run.shell = -1;
    }
    close(run.terminal);
    if (run.secondTerminal >= 0) {
        close(run.secondTerminal);
    }
    close(run.events);
    std::string errors = readWholeFile(run.errorsPath, kLargestOutput);
    if (runsThroughEmulator()) {
        dropEmulatorReports(run.output);
        dropEmulatorReports(errors);
    }
    expectNoStandardError(errors, "rycheck on a terminal, under the stand-in shell");
    keepOnlyTheHead(run.output);
}

std::string exitedWithTheTerminalBack(int code, int left) {
    return "ended by status " + std::to_string(code) + " cooked left " + std::to_string(left);
}
std::string killedWithTheTerminalBack(int signal) {
    return "ended by signal " + std::to_string(signal) + " cooked left 0";
}

std::string afterThePrompt(const std::string& output) {
    const std::size_t at = output.find(kPrompt);
    return at == std::string::npos ? "(no prompt) " + output : output.substr(at + kPrompt.size());
}

std::string killTheShellAndAwaitTheEnd(TerminalRun& run, const std::string& key, int milliseconds) {
#ifdef __linux__
    if (!orphansCanBeAwaited() || run.shell <= 0 || run.program <= 0) {
        return "";
    }
    kill(run.shell, SIGKILL);
    waitpid(run.shell, nullptr, 0);
    run.shell = -1;
    readUntil(run.terminal, run.output, "\x01never printed", 200);
    if (!key.empty()) {
        type(run, key);
    }
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(runsThroughEmulator() ? 4 * milliseconds : milliseconds);
    // The program is the test's child now, unreaped until here.
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = waitpid(run.program, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(run.program, SIGKILL);
            waitpid(run.program, nullptr, 0);
            run.program = -1;
            return "";
        }
        readUntil(run.terminal, run.output, "\x01never printed", 20);
    }
    const bool ours = reaped == run.program;
    run.program = -1;
    if (!ours) {
        return "";
    }
    std::string ended = WIFEXITED(status) ? "ended by status " : "ended by signal ";
    ended += std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    return ended + (isCooked(run.terminal) ? " cooked" : " raw");
#else
    (void)run;
    (void)key;
    (void)milliseconds;
    return "";
#endif
}

bool orphansCanBeAwaited() { return becomeASubreaper(); }

bool holdsUpTcsetattr(const TerminalRun& run) {
    const std::string maps = readWholeFile("/proc/" + std::to_string(run.program) + "/maps");
    return maps.find("slow_tcsetattr") != std::string::npos;
}
