#include "platform/out_of_memory.h"

#include <cstdlib>
#include <new>

#include "platform/standard_output.h"

namespace rycheck {

namespace {

const char* currentMessage = "";

void reportAndEndTheRun() {
    handOverOutput();
    // Straight to the system: with memory gone, the buffer may not grow.
    writeImmediately(currentMessage);
    std::_Exit(1);
}

}  // namespace

void endRunWhenMemoryRunsOut(const char* message) {
    currentMessage = message;
    std::set_new_handler(reportAndEndTheRun);
}

OutOfMemoryStage outOfMemoryStage(const char* message) {
    // Never null, so the guard always puts it back.
    const char* const previous = currentMessage;
    currentMessage = message;
    return {previous, [](const char* before) { currentMessage = before; }};
}

}  // namespace rycheck
