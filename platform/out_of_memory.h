#pragma once

// When an allocation fails, the run ends cleanly instead of aborting:
// everything already written is flushed, the message of the stage that ran
// out is printed on standard output, and the program exits with status 1.
// No exception reaches the caller.

#include <memory>

namespace rycheck {

// Makes every failed allocation from now on end the run with `message`.
void endRunWhenMemoryRunsOut(const char* message);

// Holds the message that was in force before a stage, and puts it back when
// it goes out of scope.
using OutOfMemoryStage = std::unique_ptr<const char, void (*)(const char*)>;

// Makes `message` (never null) the one for the stage that starts now, until
// the guard it returns goes out of scope.
[[nodiscard]] OutOfMemoryStage outOfMemoryStage(const char* message);

}  // namespace rycheck
