#include "run_program.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "read_stream.h"
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

std::string joined(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        line += " " + argument;
    }
    return line;
}

// The command processor takes the first and the last quote off a command that
// starts with one, so the whole command is quoted once more.
std::string commandLine(const ScratchDir& dir, const RunOptions& options, const std::string& output,
                        const std::string& errors) {
    std::string command = "\"cd /d \"" + nativePath(dir.path.string()) + "\" && \"" +
                          nativePath(RYCHECK_BINARY) + "\"" + joined(options.arguments);
    if (!options.inputFromTest) {
        command += " <nul";
    }
    if (!output.empty()) {
        command += " >\"" + output + "\"";
    }
    return command + " 2>\"" + errors + "\"\"";
}

#else

// The build's emulator and its arguments (joined by "|"; empty for a native
// build).
std::vector<std::string> emulatorCommand() {
    std::vector<std::string> command;
    const std::string list = RYCHECK_EMULATOR;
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

// In the child, before the program runs: why it cannot be started, on
// standard error as far as it is set up (the run's own, once redirected, so
// that the test shows it), then status 126.
[[noreturn]] void cannotStart(const std::string& what) {
    const std::string why = "run_program: cannot " + what + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t told = write(STDERR_FILENO, why.data(), why.size());
    _exit(126);
}

void redirect(int stream, const char* path, int flags) {
    const int file = open(path, flags, 0644);
    if (file < 0 || dup2(file, stream) < 0) {
        cannotStart(std::string("open ") + path);
    }
    close(file);
}

// As root, the rest of the run belongs to "nobody".
void dropPrivileges() {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
        setuid(nobody->pw_uid) != 0) {
        cannotStart("run as nobody");
    }
}

// No file larger than kLargestOutput, nor than the limit this process was
// given when that is lower (ulimit -f, or a build daemon's): a process
// without privilege may not raise it, nor may root in a container that
// withholds CAP_SYS_RESOURCE.
rlimit largestFileLimit() {
    rlimit given = {};
    getrlimit(RLIMIT_FSIZE, &given);
    const rlim_t most = std::min<rlim_t>(kLargestOutput, given.rlim_cur);
    return {most, most};
}

// Sets the limits of every process the tests start: largestFileLimit(), and
// no core dump.
void limitFilesAndCores() {
    const rlimit largestFile = largestFileLimit();
    const rlimit noCore = {0, 0};
    if (setrlimit(RLIMIT_FSIZE, &largestFile) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0) {
        cannotStart("set the limits on file sizes and core dumps");
    }
}

int statusOf(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) {
        return -WTERMSIG(waitStatus);
    }
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : waitStatus;
}

using Clock = std::chrono::steady_clock;

double secondsOf(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Waits for `child` until `deadline`; kills it after that. The processor
// time it took goes to `cpuSeconds`.
int waitUntil(pid_t child, Clock::time_point deadline, bool& timedOut, double& cpuSeconds) {
    auto pause = std::chrono::microseconds(200);
    int waitStatus = 0;
    rusage usage = {};
    while (wait4(child, &waitStatus, WNOHANG, &usage) == 0) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            wait4(child, &waitStatus, 0, &usage);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return statusOf(waitStatus);
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

// The command as a shell would take it, with what the options change.
std::string describe(const ScratchDir& dir, const RunOptions& options, const std::string& binary,
                     const std::string& output, const std::string& errors) {
    // Appended piece by piece: "literal" + string trips a false warning of
    // GCC 12 (-Wrestrict) in optimised builds.
    std::string command = "cd ";
    command += shellQuoted(dir.path.string());
    command += " &&";
    for (const std::string& word : programCommand(options.arguments, binary)) {
        command += ' ';
        command += shellQuoted(word);
    }
    if (!options.inputFromTest) {
        command += " </dev/null";
    }
    if (options.outputToPipe) {
        command += " | (the test)";
    } else if (options.outputDescriptor >= 0) {
        command += " >&(a descriptor of the test)";
    } else if (!output.empty()) {
        command += " >";
        command += shellQuoted(output);
    }
    command += " 2>";
    command += shellQuoted(errors);
    for (const int signal_number : options.ignoredSignals) {
        command += " (signal " + std::to_string(signal_number) + " ignored)";
    }
    if (options.addressSpaceLimit != 0) {
        command += " (address space " + std::to_string(options.addressSpaceLimit) + ")";
    }
    if (options.unprivileged) {
        command += " (as nobody)";
    }
    return command;
}

#endif

// How much, as the message of a run stopped there says it.
std::string sizeText(std::uintmax_t bytes) {
    return bytes >= (std::uintmax_t{1} << 20) ? std::to_string(bytes >> 20) + " MiB"
                                              : std::to_string(bytes) + " bytes";
}

// A run that reached kLargestOutput, or the limit on file sizes when that
// is lower, fails its test, whatever the test itself checks: the limit
// stopped it, not its own end. Only the head of what it wrote is kept.
void failAtTheLimit(RunResult& result, bool reached, std::uintmax_t most = kLargestOutput) {
    if (reached || result.output.size() >= kLargestOutput) {
        ADD_FAILURE() << "rycheck wrote " << sizeText(most)
                      << " or more to one stream, the most a test lets a run write, and was "
                         "stopped there: "
                      << result.command;
    }
    keepOnlyTheHead(result.output);
}

}  // namespace

const char* whyNoAddressSpaceLimit() {
#if defined(RYCHECK_SANITIZED)
    return "the sanitizers' runtime reserves more address space than any limit here";
#elif defined(_WIN32)
    return "the harness sets no address-space limit on Windows";
#else
    return runsThroughEmulator() ? "qemu's user mode does not pass an address-space limit on"
                                 : nullptr;
#endif
}

void expectNoStandardError(const std::string& errors, const std::string& command) {
    constexpr std::size_t kShown = 1000;
    EXPECT_TRUE(errors.empty()) << "rycheck wrote " << errors.size()
                                << " bytes on standard error, where it writes nothing: " << command
                                << "\n  it began: "
                                << testing::PrintToString(errors.substr(0, kShown));
}

#ifndef _WIN32

void execRycheck(const ScratchDir& dir, const RunOptions& options, const std::string& errorsPath,
                 const std::string& binary) {
    if (chdir(dir.path.c_str()) != 0) {
        cannotStart("enter " + dir.path.string());
    }
    if (!options.inputFromTest) {
        redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
    }
    if (options.outputDescriptor >= 0) {
        if (dup2(options.outputDescriptor, STDOUT_FILENO) < 0) {
            cannotStart("hand on standard output");
        }
    } else if (!options.outputPath.empty()) {
        redirect(STDOUT_FILENO, options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    }
    redirect(STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    // As a shell started plainly starts a program: every signal at its
    // default, whatever the test process ignores itself (SIGPIPE) or was
    // handed (SIGHUP under nohup, SIGINT and SIGQUIT in a script's
    // background job), unless the test asks otherwise.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        std::signal(signal_number, SIG_DFL);
    }
    for (const int signal_number : options.ignoredSignals) {
        std::signal(signal_number, SIG_IGN);
    }
    // A run that writes without end is stopped at the limit (by SIGXFSZ),
    // and a signal that dumps core leaves no core behind.
    limitFilesAndCores();
    if (options.addressSpaceLimit != 0) {
        const rlimit limit = {options.addressSpaceLimit, options.addressSpaceLimit};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (options.unprivileged && geteuid() == 0) {
        dropPrivileges();
    }
    std::vector<std::string> command = programCommand(options.arguments, binary);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& part : command) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    // Through the PATH, for an emulator named by its bare name that configuring
    // did not find (tests/CMakeLists.txt); every other command is a path.
    execvp(argv[0], argv.data());
    // Where the run's standard error goes, so that the test shows why nothing
    // ran.
    const std::string why =
        "run_program: cannot start " + command[0] + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t told = write(STDERR_FILENO, why.data(), why.size());
    _exit(127);
}

bool runsThroughEmulator() { return !emulatorCommand().empty(); }

void dropEmulatorReports(std::string& text) {
    for (std::size_t at = text.find("qemu: "); at != std::string::npos;
         at = text.find("qemu: ", at)) {
        const std::size_t end = text.find('\n', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
}

int statusOfChild(const std::function<void()>& body, int seconds) {
    // Nothing the test process has buffered is written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "could not start a child process: " << std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        limitFilesAndCores();
        body();
        _exit(0);
    }
    bool timedOut = false;
    double cpuSeconds = 0;
    return waitUntil(child, Clock::now() + std::chrono::seconds(seconds), timedOut, cpuSeconds);
}

StartedRun startRycheck(const ScratchDir& dir, const RunOptions& options) {
    StartedRun run;
    run.options = options;
    run.capturedErrors = dir.file("captured-stderr");
    RunOptions child = options;
    int pipeEnds[2] = {-1, -1};
    if (options.outputToPipe) {
        if (pipe(pipeEnds) != 0) {
            run.result.status = -1;
            return run;
        }
        child.outputDescriptor = pipeEnds[1];
        run.fromPipe = pipeEnds[0];
    } else if (options.outputDescriptor < 0 && options.outputPath.empty()) {
        run.capturedOutput = dir.file("captured-stdout");
        child.outputPath = run.capturedOutput;
    }
    // As nobody, the program is a copy in the run's folder, started by a path
    // from there (its working folder): the folders above it, the build tree
    // under a home folder of mode 0700 for one, need not be open to nobody.
    std::string binary = options.program.empty() ? RYCHECK_BINARY : options.program;
    if (options.unprivileged && geteuid() == 0) {
        std::filesystem::copy_file(RYCHECK_BINARY, dir.file("rycheck-copy"));
        binary = "./rycheck-copy";
    }
    run.result.command = describe(dir, options, binary, child.outputPath, run.capturedErrors);
    run.program = fork();
    if (run.program == 0) {
        if (run.fromPipe >= 0) {
            close(run.fromPipe);
        }
        execRycheck(dir, child, run.capturedErrors, binary);
    }
    if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
    }
    return run;
}

RunResult finishRun(StartedRun& run) {
    RunResult& result = run.result;
    if (run.program < 0) {
        result.status = -1;
        return result;
    }
    auto deadline = Clock::now() + std::chrono::seconds(run.options.seconds);
    bool pipeFull = false;
    if (run.fromPipe >= 0) {
        pipeFull = readFrom(run.fromPipe, result.output, {.deadline = deadline}) == ReadEnd::kFull;
        close(run.fromPipe);
        if (pipeFull) {
            deadline = Clock::now();  // no need to wait for the rest
        }
    }
    bool timedOut = false;
    result.status = waitUntil(run.program, deadline, timedOut, result.cpuSeconds);
    if (timedOut && !pipeFull) {
        result.command +=
            " (killed: still running after " + std::to_string(run.options.seconds) + " s)";
    }
    // No more than the limit is taken back from a file either: a file past
    // it (its limit dropped by mistake) fails the test all the same.
    if (!run.capturedOutput.empty()) {
        result.output = readWholeFile(run.capturedOutput, kLargestOutput);
    }
    std::string errors = readWholeFile(run.capturedErrors, kLargestOutput);
    if (runsThroughEmulator()) {
        dropEmulatorReports(errors);
    }
    expectNoStandardError(errors, result.command);
    failAtTheLimit(result, result.status == -SIGXFSZ || pipeFull,
                   pipeFull ? kLargestOutput : largestFileLimit().rlim_cur);
    return result;
}

RunResult runRycheck(const ScratchDir& dir, const RunOptions& options) {
    StartedRun run = startRycheck(dir, options);
    return finishRun(run);
}

#else

// One start of the command processor. The status is -1 when it could not be
// started, or when it ran and the program ended with that value.
// `startError` is errno just after the start, for the record.
RunResult runOnce(const ScratchDir& dir, const RunOptions& options,
                  const std::string& capturedOutput, const std::string& capturedErrors,
                  int& startError) {
    RunResult result;
    errno = 0;
    if (options.outputToPipe) {
        result.command = commandLine(dir, options, "", capturedErrors);
        std::FILE* pipe = _popen(result.command.c_str(), "rb");
        startError = errno;
        if (pipe == nullptr) {
            result.status = -1;
            return result;
        }
        char chunk[4096];
        for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
            result.output.append(chunk, got);
        }
        result.status = _pclose(pipe);
        result.output = undoPlatformOutput(result.output);
    } else {
        const std::string output =
            options.outputPath.empty() ? capturedOutput : nativePath(options.outputPath);
        result.command = commandLine(dir, options, output, capturedErrors);
        result.status = std::system(result.command.c_str());
        startError = errno;
        if (options.outputPath.empty()) {
            result.output = undoPlatformOutput(readWholeFile(capturedOutput));
        }
    }
    expectNoStandardError(readWholeFile(capturedErrors), result.command);
    return result;
}

// Now and then under wine (about once in several thousand starts, more on a
// busy machine) the command processor is not started at all: -1 at once,
// and none of the files its redirections make exists. The program never
// ran, so the run is started again, at most twice, each retry told on
// standard error. Only a run whose own files the harness can see is tried
// again: an ending of the program itself is never taken for a failed start.
bool neverStarted(const RunResult& result, const RunOptions& options,
                  const std::string& capturedOutput, const std::string& capturedErrors) {
    if (result.status != -1 || !result.output.empty()) {
        return false;
    }
    const bool outputCaptured = !options.outputToPipe && options.outputPath.empty();
    return !(outputCaptured && std::filesystem::exists(capturedOutput)) &&
           !std::filesystem::exists(capturedErrors);
}

RunResult runRycheck(const ScratchDir& dir, const RunOptions& options) {
    const std::string capturedOutput = dir.file("captured-stdout");
    const std::string capturedErrors = dir.file("captured-stderr");
    RunResult result;
    for (int attempt = 1;; ++attempt) {
        std::error_code notThere;
        std::filesystem::remove(capturedOutput, notThere);
        std::filesystem::remove(capturedErrors, notThere);
        int startError = 0;
        result = runOnce(dir, options, capturedOutput, capturedErrors, startError);
        if (attempt == 3 || !neverStarted(result, options, capturedOutput, capturedErrors)) {
            break;
        }
        std::fprintf(stderr, "run_program: the command processor did not start (%s); try %d of 3\n",
                     std::strerror(startError), attempt + 1);
        // A moment for whatever the machine was short of.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The output's file before its line ends are undone: wine_start.sh's
    // limit cuts it at kLargestOutput.
    std::error_code noFile;
    failAtTheLimit(result,
                   std::filesystem::file_size(capturedOutput, noFile) >= kLargestOutput && !noFile);
    return result;
}

#endif
