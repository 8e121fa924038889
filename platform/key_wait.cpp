#include "platform/key_wait.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32

void waitForKeyPress() {
    // Buffered report lines must reach the console before the prompt does.
    std::fflush(stdout);
    std::system("pause");
}

#else

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr char kPrompt[] = "Press any key to continue . . . ";

// The signals that end the wait as they would end any program, once the
// terminal has its settings back.
constexpr std::array kSignalsThatEndTheWait{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

termios savedTerminal;
termios oneKeyTerminal;

// write(2) directly, not stdio: this also runs inside signal handlers.
void writeToTerminal(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, text, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void setHandler(int signal_number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

extern "C" void restoreTerminalAndReraise(int signal_number) {
    // End the prompt's line, so that what comes next does not land on it.
    writeToTerminal("\n");
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    setHandler(signal_number, SIG_DFL);
    raise(signal_number);
}

// Ctrl-Z: the shell gets its terminal back as it gave it, and the program
// stops as usual. A shell that continues it has put its own settings back in
// place by then, so the one-key mode and the prompt are set up again.
extern "C" void stopWithTheTerminalRestored(int) {
    const int saved_errno = errno;
    writeToTerminal("\n");
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    setHandler(SIGTSTP, SIG_DFL);
    // SIGTSTP is blocked while its handler runs: raised now, it stops the
    // program as soon as it is unblocked, and the program goes on from there
    // when it is continued.
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);

    setHandler(SIGTSTP, stopWithTheTerminalRestored);
    tcsetattr(STDIN_FILENO, TCSANOW, &oneKeyTerminal);
    writeToTerminal(kPrompt);
    errno = saved_errno;
}

// A signal that was ignored when the program started (nohup, a service
// manager, a parent shell) stays ignored: no handler is put in its place.
// Tells whether the handler went in; `previous` keeps what to put back.
bool handleUnlessIgnored(int signal_number, void (*handler)(int), struct sigaction& previous) {
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) {
        return false;
    }
    setHandler(signal_number, handler);
    return true;
}

}  // namespace

void waitForKeyPress() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return;
    }
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
        return;
    }
    // Without ICANON one byte is enough and without ECHO it is not shown;
    // ISIG stays on so that Ctrl-C, Ctrl-\ and Ctrl-Z still work.
    oneKeyTerminal = savedTerminal;
    oneKeyTerminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    oneKeyTerminal.c_cc[VMIN] = 1;
    oneKeyTerminal.c_cc[VTIME] = 0;

    std::array<struct sigaction, kSignalsThatEndTheWait.size()> previous = {};
    std::array<bool, kSignalsThatEndTheWait.size()> handled = {};
    for (std::size_t i = 0; i < kSignalsThatEndTheWait.size(); ++i) {
        handled[i] =
            handleUnlessIgnored(kSignalsThatEndTheWait[i], restoreTerminalAndReraise, previous[i]);
    }
    struct sigaction previousStop = {};
    const bool stopHandled =
        handleUnlessIgnored(SIGTSTP, stopWithTheTerminalRestored, previousStop);

    tcsetattr(STDIN_FILENO, TCSANOW, &oneKeyTerminal);
    // Prompted only now, so that a key pressed as soon as the prompt shows is
    // neither echoed nor held back for a line end.
    std::fflush(stdout);
    writeToTerminal(kPrompt);

    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    // An arrow or function key sends several bytes; the rest must not be left
    // for the shell to read as typed input.
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);

    if (stopHandled) {
        sigaction(SIGTSTP, &previousStop, nullptr);
    }
    for (std::size_t i = 0; i < kSignalsThatEndTheWait.size(); ++i) {
        if (handled[i]) {
            sigaction(kSignalsThatEndTheWait[i], &previous[i], nullptr);
        }
    }
    writeToTerminal("\n");
}

#endif
