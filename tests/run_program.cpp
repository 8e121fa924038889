#include "run_program.h"

#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

int exitStatus(int systemResult) {
#ifdef _WIN32
    return systemResult;
#else
    if (WIFSIGNALED(systemResult)) {
        return -WTERMSIG(systemResult);
    }
    return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : systemResult;
#endif
}

}  // namespace

RunResult runRycheck(const ScratchDir& dir, const std::string& arguments,
                     const std::string& outputPath) {
    const std::string capturedOutput = dir.file("captured-stdout");
    const std::string capturedErrors = dir.file("captured-stderr");
    RunResult result;
    result.command = "cd " + quoted(dir.path.string()) + " && " + quoted(RYCHECK_BINARY) + " " +
                     arguments + " </dev/null >" +
                     quoted(outputPath.empty() ? capturedOutput : outputPath) + " 2>" +
                     quoted(capturedErrors);
    result.status = exitStatus(std::system(result.command.c_str()));
    result.output = outputPath.empty() ? readWholeFile(capturedOutput) : "";
    result.errors = readWholeFile(capturedErrors);
    return result;
}
