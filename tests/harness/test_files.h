#pragma once

// The files of a test: a fresh folder per test inside the build tree,
// removed with everything in it afterwards, and a whole file read back.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif

#ifndef _WIN32
#include <unistd.h>
#endif

// The most a program started by the tests may write to one file, and the
// most a test takes from a pipe or a terminal: four times the largest
// output any test expects (a read of 64 MiB), so that a fault that makes the
// program write without end fails its test instead of filling the disk.
constexpr std::uintmax_t kLargestOutput = std::uintmax_t{256} << 20;

// Cuts an output that reached kLargestOutput down to its first kilobytes,
// so that a failing comparison shows where it went wrong without printing
// hundreds of megabytes into the test log.
inline void keepOnlyTheHead(std::string& output) {
    constexpr std::size_t kHead = 4096;
    if (output.size() >= kLargestOutput) {
        output = output.substr(0, kHead) + "... (cut: " + std::to_string(output.size()) +
                 " bytes or more)";
    }
}

#ifdef _WIN32
// What a stream in text mode wrote, each of its CR LF turned back into LF,
// so that both builds are held to the same expected bytes.
inline std::string undoPlatformOutput(const std::string& output) {
    std::string lf;
    lf.reserve(output.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) {
            lf += output[i];
        }
    }
    return lf;
}
#endif

// A path from the build (which may be a Unix path when the tests run under
// wine) in a form the platform's own programs accept.
inline std::string nativePath(const std::string& path) {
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

// Where the tests' scratch folders are made: in the build tree, never in the
// system's temporary folder, so that what a killed test leaves behind goes
// with the build.
inline std::filesystem::path scratchRoot() {
    const std::filesystem::path root = nativePath(RYCHECK_SCRATCH);
    std::filesystem::create_directories(root);
    return root;
}

struct ScratchDir {
    std::filesystem::path path;

    // An empty folder, its name ending in `nameEnd`.
    explicit ScratchDir(std::string_view nameEnd = "") {
        std::random_device entropy;
        path = scratchRoot() / ("run-" + std::to_string(entropy()) + std::to_string(entropy()) +
                                std::string(nameEnd));
        std::filesystem::create_directories(path);
    }
    // A folder holding the program's two input files with these texts.
    ScratchDir(std::string_view genome, std::string_view reads) : ScratchDir() {
        write("genome_file.txt", genome);
        write("reads.txt", reads);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string file(std::string_view name) const { return (path / name).string(); }

    void write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(path / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

#ifdef __linux__

// A file in `dir` that claims `size` bytes and takes no room anywhere: a
// link to an anonymous file in memory (memfd_create), sparse, which is gone
// with this object or the test process. A size up to the largest a file may
// have works, which no disk file system takes. `made` is false when the
// system refused, and `whyNot` then says why: a test that needs the file
// skips, saying so.
struct SparseLink {
    int memory = -1;
    bool made = false;
    std::string whyNot;

    SparseLink(const ScratchDir& dir, const std::string& name, std::uintmax_t size) {
        memory = memfd_create("rycheck-test-sparse", MFD_CLOEXEC);
        const std::string target =
            "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(memory);
        std::error_code error;
        std::filesystem::remove(dir.path / name, error);
        // Under a limit on file sizes (ulimit -f) the size is refused, not
        // answered with SIGXFSZ.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        made = memory >= 0 && ftruncate(memory, static_cast<off_t>(size)) == 0 &&
               symlink(target.c_str(), dir.file(name).c_str()) == 0;
        const int refusal = errno;
        std::signal(SIGXFSZ, previous);
        rlimit given = {};
        getrlimit(RLIMIT_FSIZE, &given);
        if (made) {
            return;
        }
        whyNot = "the system made no file of " + std::to_string(size) + " bytes in memory";
        if (given.rlim_cur != RLIM_INFINITY && given.rlim_cur < size) {
            whyNot += ": the limit on file sizes that the tests were given (ulimit -f) is " +
                      std::to_string(given.rlim_cur) + " bytes";
        } else {
            whyNot += std::string(": ") + std::strerror(refusal);
        }
    }
    ~SparseLink() {
        if (memory >= 0) {
            close(memory);
        }
    }
    SparseLink(const SparseLink&) = delete;
    SparseLink& operator=(const SparseLink&) = delete;
};

#endif

// Read in blocks: outputs of tens of megabytes are read this way, and a
// character iterator is slow in a debug build. At most `most` bytes.
inline std::string readWholeFile(const std::string& path,
                                 std::uintmax_t most = std::uintmax_t{1} << 40) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::string block(std::size_t{1} << 16, '\0');
    while (bytes.size() < most &&
           (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)) {
        bytes.append(block, 0, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}
