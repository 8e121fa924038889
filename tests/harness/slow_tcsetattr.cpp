// Loaded into the program by the key-wait tests (LD_PRELOAD): every change of
// the terminal's settings takes effect at once, as usual, but the call
// returns only after RYCHECK_TEST_TCSETATTR_DELAY_MS milliseconds. That
// holds the program at each point where it changes the terminal, so that a
// test can send a signal or a key right there.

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
const long delayMilliseconds = [] {
    const char* delay = std::getenv("RYCHECK_TEST_TCSETATTR_DELAY_MS");
    return delay == nullptr ? 0L : std::strtol(delay, nullptr, 10);
}();

}  // namespace

extern "C" int tcsetattr(int fd, int optional_actions, const termios* termios_p) {
    const int result = systemTcsetattr(fd, optional_actions, termios_p);
    const int error = errno;
    const timespec pause = {delayMilliseconds / 1000, delayMilliseconds % 1000 * 1000000};
    nanosleep(&pause, nullptr);
    errno = error;
    return result;
}
