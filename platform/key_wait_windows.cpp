// The wait for a key on Windows: the command processor's "pause", in a
// console only.

#include "platform/key_wait.h"

#include <windows.h>

#include <cstdlib>

namespace rycheck {

namespace {

// A console, not a file, a pipe or the NUL device (which _isatty counts as a
// terminal too).
bool isConsole(DWORD stream) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

}  // namespace

void waitForKeyPress() {
    if (isConsole(STD_INPUT_HANDLE) && isConsole(STD_OUTPUT_HANDLE)) {
        std::system("pause");
    }
}

}  // namespace rycheck
