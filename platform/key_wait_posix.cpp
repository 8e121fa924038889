// The wait for a key on a POSIX terminal, with job control: the prompt,
// one key without echo, and every signal and stop that can come meanwhile.

#include "platform/key_wait.h"

#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>

#include "platform/standard_output.h"
#include "texts/program_texts.h"

namespace rycheck {

namespace {

// The rest of a key that sends several bytes (ESC [ A for an arrow, two to
// four bytes for a letter in UTF-8) can arrive a little after its first byte
// over a slow line; what comes within this long of the byte before belongs to
// the key. Terminal libraries wait about as long for an escape sequence.
constexpr int kRestOfKeyMilliseconds = 100;
constexpr auto kRestOfKeyAtMost = std::chrono::milliseconds(500);

// What the handlers share with the wait. The wait changes it only while the
// wait's signals are blocked, and lets them in only while it waits: for a
// key, for the terminal to take the prompt, or stopped in the background; so
// a handler always finds it whole, and no handler interrupts another (each
// blocks the whole set).
termios savedTerminal;                        // the settings to put back
volatile std::sig_atomic_t oneKeyModeOn = 0;  // the terminal has the wait's settings
volatile std::sig_atomic_t promptOnLine = 0;  // the prompt's line is not yet ended
volatile std::sig_atomic_t continued = 0;     // a SIGCONT came that the wait has not seen

sigset_t waitSignals;  // every signal the wait handles
sigset_t maskBefore;   // the mask outside the wait, put back at its end
sigset_t letIn;        // the mask where the wait lets signals in: maskBefore, SIGCONT let in
std::array<struct sigaction, NSIG> actionsBefore;
std::array<bool, NSIG> handled;

// The wait's own: whether the prompt is out since the last continue.
bool promptShown = false;

// The signals that stop a program and may be caught: Ctrl-Z, and the two
// that a background job gets at the terminal, which kill can send as well.
bool isCatchableStop(int signal_number) {
    return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
}

// Whether the default action of a signal ends a program (terminates it, with
// or without a core dump) and a handler may take its place: every signal but
// the two that cannot be caught, the stop signals and those that continue or
// are ignored by default.
bool endsAProgram(int signal_number) {
    switch (signal_number) {
        case SIGKILL:
        case SIGSTOP:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGCONT:
        case SIGCHLD:
        case SIGURG:
        case SIGWINCH:
#ifdef SIGINFO
        case SIGINFO:
#endif
            return false;
        default:
            return true;
    }
}

// The C library may keep some signals for itself (glibc its first two
// real-time signals, 32 and 33): sigaddset refuses those, and they stay out.
void addEndingSignals(sigset_t& set) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (endsAProgram(signal_number)) {
            sigaddset(&set, signal_number);
        }
    }
}

bool inFront() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// Whether the terminal's settings and input are the program's to touch: it
// is the terminal's foreground job; or the terminal has lost its session,
// its leader gone (a shell killed while the terminal stays open), so that
// tcgetpgrp fails with ENOTTY, no job is in front of it and the settings on
// it are the wait's own. The SIGHUP of that loss can come while Linux is
// still taking the session away: the terminal has then no foreground group
// (tcgetpgrp gives 0) and no session (tcgetsid fails with ENOTTY), though
// the program still has it as its controlling terminal; that counts as lost
// too. Safe in a signal handler; errno is kept.
bool mayTouchTheTerminal() {
    const int saved_errno = errno;
    const pid_t front = tcgetpgrp(STDIN_FILENO);
    bool sessionGone = front < 0 && errno == ENOTTY;
    if (front == 0) {
        sessionGone = tcgetsid(STDIN_FILENO) < 0 && errno == ENOTTY;
    }
    errno = saved_errno;
    return front == getpgrp() || sessionGone;
}

// Whether the terminal takes output at once: not while its output is
// suspended (Ctrl-S) or its buffer full. Safe in a signal handler.
bool takesOutputNow() {
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
}

// Ends the prompt's line, if the terminal takes the line end at once, and
// puts the settings back, where the program still may: a program no longer
// in front of its terminal leaves it to the job that is. It never waits, so
// a signal ends the program at once even while the terminal's output is
// suspended; the line then stays open. Safe in a signal handler.
void handBackTheTerminal() {
    if (!mayTouchTheTerminal()) {
        return;
    }
    if (promptOnLine != 0 && takesOutputNow()) {
        writeImmediately("\n");
        promptOnLine = 0;
    }
    if (oneKeyModeOn != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        oneKeyModeOn = 0;
    }
}

void setAction(int signal_number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = waitSignals;
    // Nor may a handler stop at the terminal: it only puts back what is ours.
    sigaddset(&action.sa_mask, SIGTTOU);
    sigaction(signal_number, &action, nullptr);
}

// Blocks or unblocks (`how`) the given signals.
void changeMask(int how, std::initializer_list<int> signal_numbers) {
    sigset_t just;
    sigemptyset(&just);
    for (const int signal_number : signal_numbers) {
        sigaddset(&just, signal_number);
    }
    sigprocmask(how, &just, nullptr);
}

// An ending signal: the terminal as it was, then the end the signal would
// have brought without the wait, so that the shell sees which signal it was.
extern "C" void endTheWait(int signal_number) {
    handBackTheTerminal();
    setAction(signal_number, SIG_DFL);
    raise(signal_number);
    changeMask(SIG_UNBLOCK, {signal_number});
}

// Ctrl-Z, or SIGTSTP, SIGTTIN or SIGTTOU from kill or from the terminal: the
// terminal as it was, then the usual stop by that signal. The continue is
// let in here too, so that it is noticed now and not at the wait's next
// step, after a prompt that it would then show again. Once continued, the
// handler is back in place and the wait sets up its mode and prompt again.
extern "C" void stopWithTheTerminalHandedBack(int signal_number) {
    const int saved_errno = errno;
    handBackTheTerminal();
    setAction(signal_number, SIG_DFL);
    raise(signal_number);
    changeMask(SIG_UNBLOCK, {signal_number, SIGCONT});  // stops here
    changeMask(SIG_BLOCK, {signal_number, SIGCONT});
    setAction(signal_number, stopWithTheTerminalHandedBack);
    errno = saved_errno;
}

// A continue, after any stop: the wait then sets itself up again, whatever
// the shell did with the terminal meanwhile. It interrupts the wait too,
// after a stop that could not be announced (SIGSTOP).
extern "C" void noticeTheContinue(int) { continued = 1; }

using Handler = void (*)(int);

Handler handlerFor(int signal_number) {
    if (isCatchableStop(signal_number)) {
        return stopWithTheTerminalHandedBack;
    }
    if (signal_number == SIGCONT) {
        return noticeTheContinue;
    }
    return endTheWait;
}

// A signal that was ignored when the program started (nohup, a service
// manager, a parent shell) stays ignored: no handler takes its place. SIGCONT
// is the exception: a stopped program continues whether or not it is
// ignored, and its handler does nothing but let the wait notice that it did.
void installHandlers() {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        const auto at = static_cast<std::size_t>(signal_number);
        handled[at] = sigismember(&waitSignals, signal_number) == 1 &&
                      sigaction(signal_number, nullptr, &actionsBefore[at]) == 0 &&
                      (actionsBefore[at].sa_handler != SIG_IGN || signal_number == SIGCONT);
        if (handled[at]) {
            setAction(signal_number, handlerFor(signal_number));
        }
    }
}

void putBackHandlers() {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        const auto at = static_cast<std::size_t>(signal_number);
        if (handled[at]) {
            sigaction(signal_number, &actionsBefore[at], nullptr);
        }
    }
}

// Returns once the program is in front of its terminal, the foreground
// process group. A background job stops here, as one that wants the terminal
// does, until the shell brings it to the front; an ending signal ends it
// meanwhile. False when it cannot come to the front: it may not stop, its
// job is orphaned, or the terminal is not its controlling terminal.
bool waitUntilInFront() {
    for (;;) {
        const pid_t front = tcgetpgrp(STDIN_FILENO);
        if (front == getpgrp()) {
            return true;
        }
        if (front < 0) {
            return false;
        }
        // From the background, tcdrain raises SIGTTOU and so stops the job;
        // it changes nothing on the terminal. A job that may not stop
        // (SIGTTOU ignored or blocked) gets no signal and tcdrain returns at
        // once; in an orphaned job it fails with EIO.
        sigprocmask(SIG_SETMASK, &letIn, nullptr);
        const int drained = tcdrain(STDIN_FILENO);
        const int error = errno;
        sigprocmask(SIG_BLOCK, &waitSignals, nullptr);
        const bool failed = drained != 0 && error != EINTR;
        const bool mayNotStop = drained == 0 && !inFront();
        if (failed || mayNotStop) {
            return false;
        }
    }
}

bool terminalInOneKeyMode() {
    termios current = {};
    return tcgetattr(STDIN_FILENO, &current) == 0 &&
           (current.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0;
}

// Without ICANON one byte is enough and without ECHO it is not shown; ISIG
// stays on so that Ctrl-C, Ctrl-\ and Ctrl-Z still work. The settings found
// are the ones to put back: after a stop they are the shell's. False with
// errno EINTR when the program must go round again (it was stopped meanwhile).
//
// The job may have been stopped and sent to the background (SIGSTOP, then
// bg) since it found itself in front. So SIGTTOU is let in for the change
// alone: the system then checks who is in front in the same call, and a job
// in the background is stopped by SIGTTOU (its handler puts nothing back
// there) instead of changing the shell's terminal. The wait's state says
// "changed" before the call, so that a handler that comes during it puts
// back the settings found.
bool enterOneKeyMode() {
    termios current = {};
    if (tcgetattr(STDIN_FILENO, &current) != 0) {
        return false;
    }
    termios oneKey = current;
    oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    oneKey.c_cc[VMIN] = 1;
    oneKey.c_cc[VTIME] = 0;
    savedTerminal = current;
    oneKeyModeOn = 1;
    changeMask(SIG_UNBLOCK, {SIGTTOU});
    const int changed = tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
    const int error = errno;
    changeMask(SIG_BLOCK, {SIGTTOU});
    if (changed != 0 || oneKeyModeOn == 0) {
        oneKeyModeOn = 0;
        errno = changed != 0 ? error : EINTR;
        return false;
    }
    return true;
}

// Waits with the signals let in, in one step as pselect does, until
// `stream` is ready: for reading, or for writing. -1 with errno EINTR when a
// signal came first.
int awaitStream(int stream, bool forWriting) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(stream, &ready);
    return pselect(stream + 1, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr,
                   nullptr, nullptr, &letIn);
}

// Shows the prompt, on a new line when one shown before it is still open
// (after a stop). It is shown only in one-key mode, so that a key pressed as
// soon as it shows is neither echoed nor held back for a line end, and only
// once the terminal takes output: its output may be suspended (Ctrl-S), and
// a signal must meanwhile still get in.
bool showThePrompt() {
    if (awaitStream(STDOUT_FILENO, true) < 0) {
        return false;
    }
    if (promptOnLine != 0) {
        writeImmediately("\n");
    }
    writeImmediately(texts::kKeyPrompt);
    promptOnLine = 1;
    promptShown = true;
    return true;
}

// Whether a failed read of the key means the wait must go on: a signal came,
// a non-blocking terminal had nothing after all, or the job is in the
// background now and the wait stops until it is in front again.
bool readMayGoOn(int error) {
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK ||
           (error == EIO && !inFront());
}

// Waits in one-key mode until a key comes, through stops and continues.
// True with its first byte in `key`; false when the program cannot wait (it
// cannot come to the front, or the terminal is gone).
bool readOneKey(unsigned char& key) {
    for (;;) {
        if (!waitUntilInFront()) {
            return false;
        }
        if (continued != 0) {
            // After a stop the terminal has the shell's settings, or still
            // the wait's where the shell puts nothing back: either way the
            // prompt shows again.
            continued = 0;
            promptShown = false;
        }
        if (oneKeyModeOn != 0 && !terminalInOneKeyMode()) {
            oneKeyModeOn = 0;  // the shell put its settings back during a stop
        }
        if (oneKeyModeOn == 0) {
            if (!enterOneKeyMode()) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            promptShown = false;
        }
        if (!promptShown && !showThePrompt()) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // pselect lets the signals in and waits for input in one step, so a
        // signal that comes just before the wait still interrupts it. The
        // terminal's file flags are shared with other programs and stay as
        // they are: a key is read only once there is one, so O_NONBLOCK left
        // on by another program changes nothing.
        if (awaitStream(STDIN_FILENO, false) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        const ssize_t got = read(STDIN_FILENO, &key, 1);
        if (got == 1) {
            return true;
        }
        if (got == 0 || !readMayGoOn(errno)) {
            return false;
        }
    }
}

// Whether a key whose first byte is `first` may send more bytes: ESC and its
// one-byte forms CSI and SS3 start a sequence, as do the lead bytes of UTF-8.
bool startsSeveralBytes(unsigned char first) {
    constexpr unsigned char kEscape = 0x1b;
    constexpr unsigned char kSingleShiftThree = 0x8f;
    constexpr unsigned char kControlSequenceIntroducer = 0x9b;
    constexpr unsigned char kFirstOfSeveralInUtf8 = 0xc0;
    return first == kEscape || first == kSingleShiftThree || first == kControlSequenceIntroducer ||
           first >= kFirstOfSeveralInUtf8;
}

// The rest of the key is not left for the shell to read as typed input, nor
// anything typed with it.
void discardTheRestOfTheKey(unsigned char first) {
    if (startsSeveralBytes(first)) {
        const auto until = std::chrono::steady_clock::now() + kRestOfKeyAtMost;
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        std::array<char, 64> rest{};
        while (std::chrono::steady_clock::now() < until &&
               poll(&input, 1, kRestOfKeyMilliseconds) > 0 &&
               read(STDIN_FILENO, rest.data(), rest.size()) > 0) {
        }
    }
    if (mayTouchTheTerminal()) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}

}  // namespace

void waitForKeyPress() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return;
    }
    sigemptyset(&waitSignals);
    addEndingSignals(waitSignals);
    for (const int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) {
        sigaddset(&waitSignals, signal_number);
    }
    sigprocmask(SIG_BLOCK, &waitSignals, &maskBefore);
    // A continue is noticed even where SIGCONT came blocked.
    letIn = maskBefore;
    sigdelset(&letIn, SIGCONT);
    installHandlers();

    unsigned char key = 0;
    if (readOneKey(key) && mayTouchTheTerminal()) {
        discardTheRestOfTheKey(key);
    }

    // Undone in the reverse order of setting up; a signal that came meanwhile
    // is let in last, and meets the program as it would without the wait.
    putBackHandlers();
    handBackTheTerminal();
    sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
}

}  // namespace rycheck
