#include "platform/out_of_memory.h"

#include "platform/standard_output.h"

#include <cstdlib>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char* currentMessage = "";

// Straight to the system: with memory gone, stdio may not get a buffer.
void writeMessage(const char* message) {
    const std::size_t length = std::strlen(message);
#ifdef _WIN32
    [[maybe_unused]] const int written = _write(1, message, static_cast<unsigned>(length));
#else
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, message, length);
#endif
}

void reportAndEndTheRun() {
    flushOutput();
    writeMessage(currentMessage);
    std::_Exit(1);
}

}  // namespace

void endRunWhenMemoryRunsOut(const char* message) {
    currentMessage = message;
    std::set_new_handler(reportAndEndTheRun);
}

const char* setOutOfMemoryMessage(const char* message) {
    const char* previous = currentMessage;
    currentMessage = message;
    return previous;
}
