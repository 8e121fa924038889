#pragma once

// The files of a test: a fresh folder per test, removed with everything in
// it afterwards, and a whole file read back.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

struct ScratchDir {
    std::filesystem::path path;

    // An empty folder.
    ScratchDir() {
        std::random_device entropy;
        path = std::filesystem::temp_directory_path() /
               ("rycheck-test-" + std::to_string(entropy()) + std::to_string(entropy()));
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

// Read in blocks: outputs of tens of megabytes are read this way, and a
// character iterator is slow in a debug build.
inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::string block(std::size_t{1} << 16, '\0');
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        bytes.append(block, 0, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}
