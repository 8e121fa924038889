#pragma once

// When an allocation fails, the run ends cleanly instead of aborting:
// everything already written is flushed, the message of the stage that ran
// out is printed on standard output, and the program exits with status 1.
// Nothing goes to standard error and no exception reaches the caller.

// Makes every failed allocation from now on end the run with `message`.
void endRunWhenMemoryRunsOut(const char* message);

// The message for the stage that starts now; returns the one it replaces, to
// be put back when the stage is over.
const char* setOutOfMemoryMessage(const char* message);
