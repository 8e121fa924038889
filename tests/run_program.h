#pragma once

// Runs the built rycheck binary in a folder of its own, the way a user would,
// and collects what it did.

#include <string>

#include "scratch_dir.h"

struct RunResult {
    int status;           // the exit status, or minus the signal that ended it
    std::string output;   // standard output, byte for byte
    std::string errors;   // standard error, byte for byte
    std::string command;  // what was run, to show when a test fails
};

// Runs rycheck with `arguments` in `dir`, standard input from the null device.
// `outputPath`, when given, takes the place of the captured standard output.
RunResult runRycheck(const ScratchDir& dir, const std::string& arguments = "",
                     const std::string& outputPath = "");
