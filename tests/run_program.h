#pragma once

// Runs the built rycheck binary in a folder of its own, the way a user would,
// and collects what it did.

#include <cstddef>
#include <string>
#include <vector>

#include "test_files.h"

struct RunResult {
    int status;           // the exit status, or minus the signal that ended it
    std::string output;   // standard output, byte for byte (see runRycheck)
    std::string errors;   // standard error, byte for byte
    std::string command;  // what was run, to show when a test fails
};

struct RunOptions {
    std::vector<std::string> arguments = {};
    // When given, this file takes the place of the captured standard output.
    std::string outputPath = {};
    // The rest are POSIX only.
    // When not 0, the program's address space is limited to this many bytes.
    std::size_t addressSpaceLimit = 0;
    // As root, run the program as the unprivileged user "nobody" (from a copy
    // of the binary in the run's folder, where that user can reach it).
    bool unprivileged = false;
    // A program still running after this long is killed, so a test that
    // would hang fails instead.
    int seconds = 120;
};

// Runs rycheck in `dir`, standard input from the null device.
//
// On Windows standard output is in text mode: each CR LF of `output` is
// turned back into LF, so that both builds are held to the same expected
// bytes. Nothing else is undone: standard output is a file, so a run that
// showed the "pause" prompt there fails its test.
RunResult runRycheck(const ScratchDir& dir, const RunOptions& options = {});

// Replaces the calling process with rycheck (POSIX only), started through
// the build's emulator when it has one. `binary` is the program file to run.
[[noreturn]] void execProgram(const std::vector<std::string>& arguments = {},
                              const std::string& binary = RYCHECK_BINARY);

// Whether the program is started through an emulator, in a cross-build
// (POSIX only).
bool runsThroughEmulator();

// A path from the build (which may be a Unix path when the tests run under
// wine) in a form the platform's own programs accept.
std::string nativePath(const std::string& path);
