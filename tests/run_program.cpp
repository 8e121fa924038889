/*
 * Runs the rycheck binary as a separate process in a scratch folder and gathers its status, its
 * two output streams and a printable command. runRycheck chooses the files that receive the
 * streams, lets runCommand start the program and wait for it, and only then reads the files back.
 * On Windows runCommand hands one line to the command processor. Elsewhere it forks: the child
 * sets up its streams, limit, user and folder before execProgram replaces it, while the parent
 * polls until it ends or its time is up.
 */
#include "run_program.h"

#include <cstdlib>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#endif

namespace {

#ifdef _WIN32

// Each argument brings its own leading space, so an empty list adds nothing to the command.
std::string joined(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        line += " " + argument;
    }
    return line;
}

// The command processor takes the first and the last quote off a command that
// starts with one, so the whole command is quoted once more.
std::string commandLine(const std::string& dir, const std::vector<std::string>& arguments,
                        const std::string& output, const std::string& errors) {
    // The /d switch lets cd change the drive too, and && starts the program only once the folder
    // has been entered.
    return "\"cd /d \"" + dir + "\" && \"" + nativePath(RYCHECK_BINARY) + "\"" + joined(arguments) +
           " <nul >\"" + output + "\" 2>\"" + errors + "\"\"";
}

// Drops a CR only where an LF follows it directly: "a\r\r\nb" becomes "a\r\nb", and a CR at the
// very end stays.
std::string undoPlatformOutput(std::string output) {
    std::string lf;
    lf.reserve(output.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) {
            lf += output[i];
        }
    }
    return lf;
}

int runCommand(RunResult& result, const ScratchDir& dir, const RunOptions& options,
               const std::string& output, const std::string& errors) {
    result.command = commandLine(dir.path.string(), options.arguments, output, errors);
    return std::system(result.command.c_str());
}

#else

// The build's emulator and its arguments (joined by "|"; empty for a native
// build).
std::vector<std::string> emulatorCommand() {
    std::vector<std::string> command;
    const std::string list = RYCHECK_EMULATOR;
    // The last piece has no "|" after it, so find gives npos and min turns that into the list's
    // size. Empty pieces are skipped: "a||b" gives "a" and "b", and start then becomes 5, past the
    // size of 4, which ends the loop.
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find('|', start), list.size());
        if (end > start) {
            command.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return command;
}

// The words that start rycheck: the emulator's, the binary, the arguments.
std::vector<std::string> programCommand(const std::vector<std::string>& arguments,
                                        const std::string& binary) {
    std::vector<std::string> command = emulatorCommand();
    command.push_back(binary);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Runs in the forked child, so a failure ends in _exit: it runs no exit handlers and flushes none
// of the stdio buffers inherited from the test process.
void redirect(int stream, const char* path, int flags) {
    const int file = open(path, flags, 0644);
    if (file < 0 || dup2(file, stream) < 0) {
        _exit(126);
    }
    close(file);
}

// As root, the rest of the run belongs to "nobody".
void dropPrivileges() {
    const passwd* nobody = getpwnam("nobody");
    // The groups go first: once setuid has given up root, the process may no longer change them.
    if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
        setuid(nobody->pw_uid) != 0) {
        _exit(126);
    }
}

// The files are opened first, still as the original user and in the test's own folder, and their
// descriptors stay usable after the switch to "nobody". chdir comes after that switch, so that
// user must be able to enter the folder.
[[noreturn]] void startChild(const ScratchDir& dir, const RunOptions& options,
                             const std::string& binary, const std::string& output,
                             const std::string& errors) {
    redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
    redirect(STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    redirect(STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    // The limit outlives execv, so with an emulator it covers the emulator's memory as well.
    if (options.addressSpaceLimit != 0) {
        const rlimit limit = {options.addressSpaceLimit, options.addressSpaceLimit};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (options.unprivileged && geteuid() == 0) {
        dropPrivileges();
    }
    if (chdir(dir.path.c_str()) != 0) {
        _exit(126);
    }
    execProgram(options.arguments, binary);
}

// Exit status 3 stays 3, while death by SIGKILL (9) gives -9.
int statusOf(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) {
        return -WTERMSIG(waitStatus);
    }
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : waitStatus;
}

// Waits for `child` for at most `seconds`; kills it after that.
int waitWithin(pid_t child, int seconds, bool& timedOut) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto pause = std::chrono::microseconds(200);
    int waitStatus = 0;
    // With WNOHANG waitpid returns 0 as long as the child runs. The pause doubles from 200
    // microseconds up to 12800 and then stays at 20000, so a short run is noticed quickly and a
    // long one costs little polling.
    while (waitpid(child, &waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Blocks until the killed child is gone, which reaps it and fills in waitStatus.
            waitpid(child, &waitStatus, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    return statusOf(waitStatus);
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

int runCommand(RunResult& result, const ScratchDir& dir, const RunOptions& options,
               const std::string& output, const std::string& errors) {
    std::string binary = RYCHECK_BINARY;
    // The same condition as in startChild, so the copy exists whenever the user is switched.
    // copy_file throws if the target exists, so the folder must not hold an earlier copy.
    if (options.unprivileged && geteuid() == 0) {
        binary = dir.file("rycheck-copy");
        std::filesystem::copy_file(RYCHECK_BINARY, binary);
    }
    // Appended piece by piece: "literal" + string trips a false warning of
    // GCC 12 (-Wrestrict) in optimised builds.
    std::string& command = result.command;
    // This text is only for showing: the child gets its words through execv, and no shell parses
    // them.
    command = "cd ";
    command += shellQuoted(dir.path.string());
    command += " &&";
    for (const std::string& word : programCommand(options.arguments, binary)) {
        command += ' ';
        command += shellQuoted(word);
    }
    command += " </dev/null >";
    command += shellQuoted(output);
    command += " 2>";
    command += shellQuoted(errors);
    if (options.addressSpaceLimit != 0) {
        command += " (address space " + std::to_string(options.addressSpaceLimit) + ")";
    }
    if (binary != RYCHECK_BINARY) {
        command += " (as nobody)";
    }

    // startChild never returns, so only the parent goes on from here; a failed fork gives -1
    // without any wait.
    const pid_t child = fork();
    if (child == 0) {
        startChild(dir, options, binary, output, errors);
    }
    bool timedOut = false;
    const int status = child < 0 ? -1 : waitWithin(child, options.seconds, timedOut);
    if (timedOut) {
        command += " (killed: still running after " + std::to_string(options.seconds) + " s)";
    }
    return status;
}

std::string undoPlatformOutput(std::string output) { return output; }

#endif

}  // namespace

#ifndef _WIN32
// argv points into the strings of `command`, so these must not change before execv. execv searches
// no PATH, which means the first word has to be a path, and it returns only on failure, reported
// as status 127.
void execProgram(const std::vector<std::string>& arguments, const std::string& binary) {
    std::vector<std::string> command = programCommand(arguments, binary);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& part : command) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

bool runsThroughEmulator() { return !emulatorCommand().empty(); }
#endif

std::string nativePath(const std::string& path) {
#ifdef _WIN32
    // wine shows the Unix root as drive Z:.
    std::string native = !path.empty() && path[0] == '/' ? "Z:" + path : path;
    // With the prefix added, "/a/b" ends up as "Z:\a\b"; "C:/x" only has its slash turned.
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

// With an outputPath the program writes there and `output` stays empty, so the caller reads that
// file itself. Standard error is returned as written, with no line ends undone.
RunResult runRycheck(const ScratchDir& dir, const RunOptions& options) {
    const std::string capturedOutput = dir.file("captured-stdout");
    const std::string capturedErrors = dir.file("captured-stderr");
    const std::string output = options.outputPath.empty() ? capturedOutput : options.outputPath;
    RunResult result;
    result.status = runCommand(result, dir, options, output, capturedErrors);
    result.output =
        options.outputPath.empty() ? undoPlatformOutput(readWholeFile(capturedOutput)) : "";
    result.errors = readWholeFile(capturedErrors);
    return result;
}
