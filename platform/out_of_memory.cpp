#include "platform/out_of_memory.h"

#include "platform/standard_output.h"

#include <cstdlib>
#include <new>

namespace {

const char* currentMessage = "";

void reportAndEndTheRun() {
    handOverOutput();
    // Straight to the system: with memory gone, stdio may not get a buffer.
    writeImmediately(currentMessage);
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
