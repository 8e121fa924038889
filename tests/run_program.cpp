#include "run_program.h"

#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

#ifdef _WIN32

// The command processor takes the first and the last quote off a command that
// starts with one, so the whole command is quoted once more.
std::string commandLine(const std::string& dir, const std::string& arguments,
                        const std::string& output, const std::string& errors) {
    return "\"cd /d \"" + dir + "\" && \"" + nativePath(RYCHECK_BINARY) + "\" " + arguments +
           " <nul >\"" + output + "\" 2>\"" + errors + "\"\"";
}

int exitStatus(int systemResult) { return systemResult; }

std::string undoPlatformOutput(std::string output, int status) {
    std::string lf;
    lf.reserve(output.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) {
            lf += output[i];
        }
    }
    if (status == 0) {
        const std::size_t prompt = lf.rfind("Press any key to continue");
        if (prompt != std::string::npos && lf.find('\n', prompt) >= lf.size() - 1) {
            lf.erase(prompt);
        }
    }
    return lf;
}

#else

std::string commandLine(const std::string& dir, const std::string& arguments,
                        const std::string& output, const std::string& errors) {
    const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
    return "cd " + quoted(dir) + " && " + quoted(RYCHECK_BINARY) + " " + arguments +
           " </dev/null >" + quoted(output) + " 2>" + quoted(errors);
}

int exitStatus(int systemResult) {
    if (WIFSIGNALED(systemResult)) {
        return -WTERMSIG(systemResult);
    }
    return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : systemResult;
}

std::string undoPlatformOutput(std::string output, int) { return output; }

#endif

}  // namespace

std::string nativePath(const std::string& path) {
#ifdef _WIN32
    // wine shows the Unix root as drive Z:.
    std::string native = !path.empty() && path[0] == '/' ? "Z:" + path : path;
    for (char& c : native) {
        if (c == '/') {
            c = '\\';
        }
    }
    return native;
#else
    return path;
#endif
}

const char* outputLineEnd() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

RunResult runRycheck(const ScratchDir& dir, const std::string& arguments,
                     const std::string& outputPath) {
    const std::string capturedOutput = dir.file("captured-stdout");
    const std::string capturedErrors = dir.file("captured-stderr");
    RunResult result;
    result.command = commandLine(dir.path.string(), arguments,
                                 outputPath.empty() ? capturedOutput : outputPath, capturedErrors);
    result.status = exitStatus(std::system(result.command.c_str()));
    result.output =
        outputPath.empty() ? undoPlatformOutput(readWholeFile(capturedOutput), result.status) : "";
    result.errors = readWholeFile(capturedErrors);
    return result;
}
