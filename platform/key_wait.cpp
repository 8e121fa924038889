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

namespace {

constexpr std::array kSignalsThatEndTheWait{SIGINT, SIGTERM, SIGHUP};

termios savedTerminal;

extern "C" void restoreTerminalAndReraise(int signal_number) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void waitForKeyPress() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        return;
    }
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
        return;
    }

    struct sigaction restoring = {};
    restoring.sa_handler = restoreTerminalAndReraise;
    sigemptyset(&restoring.sa_mask);
    std::array<struct sigaction, kSignalsThatEndTheWait.size()> previous = {};
    for (std::size_t i = 0; i < kSignalsThatEndTheWait.size(); ++i) {
        sigaction(kSignalsThatEndTheWait[i], &restoring, &previous[i]);
    }

    // Without ICANON one byte is enough and without ECHO it is not shown;
    // ISIG stays on so that Ctrl-C still interrupts.
    termios oneKey = savedTerminal;
    oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    oneKey.c_cc[VMIN] = 1;
    oneKey.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
    // Prompted only now, so that a key pressed as soon as the prompt shows is
    // neither echoed nor held back for a line end.
    std::fputs("Press any key to continue . . . ", stdout);
    std::fflush(stdout);

    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    // An arrow or function key sends several bytes; the rest must not be left
    // for the shell to read as typed input.
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);

    for (std::size_t i = 0; i < kSignalsThatEndTheWait.size(); ++i) {
        sigaction(kSignalsThatEndTheWait[i], &previous[i], nullptr);
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

#endif
