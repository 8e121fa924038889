// Loaded into the program by the key-wait tests (LD_PRELOAD): every change of
// the terminal's settings takes effect only after
// RYCHECK_TEST_TCSETATTR_DELAY_BEFORE_MS milliseconds, and the call returns
// only RYCHECK_TEST_TCSETATTR_DELAY_MS milliseconds after that. That holds
// the program at each point where it changes the terminal, before the change
// or after it, so that a test can send a signal or a key right there.

#include <dlfcn.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

using Tcsetattr = int (*)(int, int, const termios*);

// Both read when the library is loaded: tcsetattr is also called from signal
// handlers, where getenv and dlsym are not safe.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): how dlsym gives a function
const auto systemTcsetattr = reinterpret_cast<Tcsetattr>(dlsym(RTLD_NEXT, "tcsetattr"));
long millisecondsFrom(const char* variable) {
    const char* delay = std::getenv(variable);
    return delay == nullptr ? 0L : std::strtol(delay, nullptr, 10);
}
const long delayBefore = millisecondsFrom("RYCHECK_TEST_TCSETATTR_DELAY_BEFORE_MS");
const long delayAfter = millisecondsFrom("RYCHECK_TEST_TCSETATTR_DELAY_MS");

// Sleeps the whole time, a stop and a continue or a signal notwithstanding.
void pauseFor(long milliseconds) {
    timespec left = {milliseconds / 1000, milliseconds % 1000 * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

extern "C" int tcsetattr(int fd, int optional_actions, const termios* termios_p) {
    pauseFor(delayBefore);
    const int result = systemTcsetattr(fd, optional_actions, termios_p);
    const int error = errno;
    pauseFor(delayAfter);
    errno = error;
    return result;
}
