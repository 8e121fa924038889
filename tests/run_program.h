#pragma once

// Runs the built rycheck binary in a folder of its own, the way a user would,
// and collects what it did.

#include <string>

#include "scratch_dir.h"

struct RunResult {
    int status;           // the exit status, or minus the signal that ended it
    std::string output;   // standard output, byte for byte (see runRycheck)
    std::string errors;   // standard error, byte for byte
    std::string command;  // what was run, to show when a test fails
};

// Runs rycheck with `arguments` in `dir`, standard input from the null device.
// `outputPath`, when given, takes the place of the captured standard output.
//
// On Windows standard output is in text mode and a complete run ends with the
// prompt of the command processor's "pause". Exactly those two differences are
// undone in `output` (each CR LF back to LF, the prompt after the last line
// removed), so both builds are held to the same expected bytes.
RunResult runRycheck(const ScratchDir& dir, const std::string& arguments = "",
                     const std::string& outputPath = "");

// A path from the build (which may be a Unix path when the tests run under
// wine) in a form the platform's own programs accept.
std::string nativePath(const std::string& path);

// The line end that standard output writes for "\n" on this platform.
const char* outputLineEnd();
