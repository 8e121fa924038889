#pragma once

// Starts the built rycheck binary in a folder of its own, the way a user
// would, with its standard streams as the test wants them, and collects what
// it did. Every test that runs the program starts it through here.
//
// rycheck writes nothing on standard error, in any run: its messages are on
// standard output, its status tells success or failure. So every run's
// standard error goes to a file of its own, and a run that wrote anything
// there fails the test that started it, whatever the test itself checks.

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
// there and fails the test that started it, with a message that says so; so
// does a run that wrote on standard error (expectNoStandardError).
//
// On Windows standard output is in text mode: each CR LF of `output` is
// turned back into LF, so that both builds are held to the same expected
// bytes. Nothing else is undone: standard output is a file or a pipe, so a
// run that showed the "pause" prompt there fails its test.
RunResult runRycheck(const ScratchDir& dir, const RunOptions& options = {});

// Why this build cannot run the program under an address-space limit
// (RunOptions::addressSpaceLimit), or nullptr where it can.
const char* whyNoAddressSpaceLimit();

// Fails the test, showing `command` and the start of `errors`, unless
// `errors`, what a run of `command` wrote on standard error, is empty.
void expectNoStandardError(const std::string& errors, const std::string& command);

#ifndef _WIN32

// A program started by startRycheck, not yet waited for.
struct StartedRun {
    pid_t program = -1;
    RunOptions options;
    RunResult result;
    std::string capturedOutput;
    std::string capturedErrors;  // standard error's file, which must stay empty
    int fromPipe = -1;           // the read end, with outputToPipe
};

// Starts rycheck in `dir` and returns at once, so that the test can work
// with the program's streams while it runs; finishRun then waits for it.
StartedRun startRycheck(const ScratchDir& dir, const RunOptions& options = {});
RunResult finishRun(StartedRun& run);

// In a child process: sets up the streams that `options` names (the others
// stay as this process has them: an unset outputPath and outputDescriptor
// leave standard output alone) and standard error into the file
// `errorsPath`, the limits (no file larger than kLargestOutput, no core
// dump, and those of `options`), the signals (each at its default, but
// those `options` ignores) and the run's folder, then replaces the process
// with rycheck, through the build's emulator when it has one. `binary` is
// the program file to run.
[[noreturn]] void execRycheck(const ScratchDir& dir, const RunOptions& options,
                              const std::string& errorsPath,
                              const std::string& binary = RYCHECK_BINARY);

// Whether the program is started through an emulator, in a cross-build.
bool runsThroughEmulator();

// qemu's user mode reports a signal that dumps core ("qemu: uncaught target
// signal 3 (Quit) - core dumped") on the program's standard error, which
// may be a terminal: each such line of `text` is taken out, its line end
// with it. It is not the program's.
void dropEmulatorReports(std::string& text);

// Runs `body` in a child process of the test, under the limits of a run (no
// file larger than kLargestOutput, no core dump), and returns how the child
// ended, as RunResult::status has it. A body that returns ends the child with
// status 0; one still running after `seconds` is killed (-SIGKILL). What
// GoogleTest's death tests do, without the file they make in /tmp for the
// child's standard error, which here stays the test's own.
int statusOfChild(const std::function<void()>& body, int seconds = 20);

#endif
