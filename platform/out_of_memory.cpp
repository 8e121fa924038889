#include "platform/out_of_memory.h"

#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/standard_error.h"
#include "platform/standard_output.h"
#include "texts/program_texts.h"

namespace rycheck {

namespace {

const char* currentMessage = "";

void reportAndEndTheRun() {
    handOverOutput();
    // Straight to the system: with memory gone, the buffer may not grow.
    writeImmediately(currentMessage);
    // Standard error shows the message only where standard output's did not
    // reach: elsewhere (another file, a terminal beside a redirected output).
    if (errorsShareTheOutput() && outputErrorNumber() == 0) {
        endTheOutputsOpenLine();
    } else {
        std::string_view message = currentMessage;
        if (message.ends_with('\t')) {
            message.remove_suffix(1);
        }
        tellUser(texts::kOutOfMemory, {message});
    }
    tellAnyWriteError();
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
