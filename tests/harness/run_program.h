#pragma once

// Starts the built rycheck binary in a folder of its own, the way a user
// would, with its standard streams as the test wants them, and collects what
// it did. Every test that runs the program starts it through here.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "test_files.h"

#ifndef _WIN32
#include <sys/types.h>
#endif

struct RunResult {
    int status;             // the exit status, or minus the signal that ended it
    std::string output;     // standard output, byte for byte, when captured (see runRycheck)
    std::string errors;     // standard error, byte for byte
    std::string command;    // what was run, to show when a test fails
    double cpuSeconds = 0;  // the processor time it took, user and system (POSIX)
};

struct RunOptions {
    std::vector<std::string> arguments = {};
    // Standard input is the null device, unless this is set: then it is the
    // test's own (a terminal, in the key-wait tests).
    bool inputFromTest = false;
    // Standard output is captured into RunResult::output, unless one of
    // these says otherwise: a file (absolute, or in the run's folder) ...
    std::string outputPath = {};
    // ... a pipe that runRycheck reads to its end while the program runs
    // (also into RunResult::output) ...
    bool outputToPipe = false;
    // ... or, POSIX only, an open descriptor such as a pipe's write end whose
    // other end the test reads itself.
    int outputDescriptor = -1;
    // Standard error is captured into RunResult::errors, unless this is set:
    // then it goes where standard output goes, as with 2>&1, and whatever
    // captures standard output has both ...
    bool errorsWithOutput = false;
    // ... or, POSIX only, to an open descriptor of the test.
    int errorsDescriptor = -1;
    // The folder the program starts in, when not the run's own: one inside
    // the run's folder, which POSIX takes one name at a time so that it may
    // be longer than any path the system takes at once (FolderChain), and
    // Windows in UTF-8 (the harness starts the program through the command
    // processor's wide API then); or, POSIX only, an absolute path ...
    std::string folder = {};
    // ... and, POSIX only, which is removed once the program is in it, as a
    // folder removed under a shell that is in it (it must be empty).
    bool folderRemoved = false;
    // The rest are POSIX only.
    // When not 0, the program's address space is limited to this many bytes.
    std::size_t addressSpaceLimit = 0;
    // As root, run the program as the unprivileged user "nobody" (from a copy
    // of the binary in the run's folder, where that user can reach it).
    bool unprivileged = false;
    // POSIX only: a program to run in rycheck's place, for the tests of the
    // harness itself (tests/harness/stand_in.cpp).
    std::string program = {};
    // Signals ignored when the program starts, as a parent may hand them on.
    std::vector<int> ignoredSignals = {};
    // A program still running after this long is killed, so a test that
    // would hang fails instead.
    int seconds = 120;
};

// Runs rycheck in `dir` and waits for it to end. A run that writes more than
// kLargestOutput bytes to a file, or to the pipe of outputToPipe, is stopped
// there and fails the test that started it, with a message that says so.
//
// On Windows standard output is in text mode: each CR LF of `output` is
// turned back into LF, so that both builds are held to the same expected
// bytes. Nothing else is undone: standard output is a file or a pipe, so a
// run that showed the "pause" prompt there fails its test.
RunResult runRycheck(const ScratchDir& dir, const RunOptions& options = {});

#ifndef _WIN32

// A program started by startRycheck, not yet waited for.
struct StartedRun {
    pid_t program = -1;
    RunOptions options;
    RunResult result;
    std::string capturedOutput;
    std::string capturedErrors;
    int fromPipe = -1;  // the read end, with outputToPipe
};

// Starts rycheck in `dir` and returns at once, so that the test can work
// with the program's streams while it runs; finishRun then waits for it.
StartedRun startRycheck(const ScratchDir& dir, const RunOptions& options = {});
RunResult finishRun(StartedRun& run);

// In a child process: sets up the streams that `options` names (the others
// stay as this process has them: an unset outputPath and outputDescriptor
// leave standard output alone), the limits (no file larger than
// kLargestOutput, no core dump, and those of `options`), the signals (each
// at its default, but those `options` ignores) and the run's folder,
// then replaces the process with rycheck, through the build's emulator when
// it has one. `binary` is the program file to run.
[[noreturn]] void execRycheck(const ScratchDir& dir, const RunOptions& options,
                              const std::string& errorsPath = {},
                              const std::string& binary = RYCHECK_BINARY);

// Whether the program is started through an emulator, in a cross-build.
bool runsThroughEmulator();

// Runs `body` in a child process of the test, under the limits of a run (no
// file larger than kLargestOutput, no core dump), and returns how the child
// ended, as RunResult::status has it. A body that returns ends the child with
// status 0; one still running after `seconds` is killed (-SIGKILL). What
// GoogleTest's death tests do, without the file they make in /tmp for the
// child's standard error, which here stays the test's own.
int statusOfChild(const std::function<void()>& body, int seconds = 20);

#endif
