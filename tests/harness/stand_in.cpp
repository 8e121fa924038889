// Stands in for rycheck in the tests of the harness's own bounds (POSIX):
//
//   stand_in write-forever          writes to standard output
//   stand_in write-sparse-forever   the same, one byte every mebibyte, so
//                                   that a file it fills takes no room
//   stand_in wait-forever           does not end by itself
//   stand_in write-a-line-on-errors writes a line on standard error and
//                                   ends with status 0
//
// "Forever" as the harness sees it, whose bounds stop each of these long
// before: on their own they end after 1 GiB or 30 s, with status 3, so that
// a bound dropped by mistake fails its test instead of filling the memory
// or holding the test up.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::uintmax_t kMostBytes = std::uintmax_t{1} << 30;
constexpr unsigned kMostSeconds = 30;

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "write-forever") {
        std::array<char, std::size_t{1} << 16> block{};
        block.fill('x');
        for (std::uintmax_t written = 0; written < kMostBytes; written += block.size()) {
            if (write(STDOUT_FILENO, block.data(), block.size()) <= 0) {
                return 1;
            }
        }
        return 3;
    }
    if (mode == "write-sparse-forever") {
        constexpr off_t kStep = off_t{1} << 20;
        for (std::uintmax_t reached = 0; reached < kMostBytes; reached += kStep) {
            if (lseek(STDOUT_FILENO, kStep - 1, SEEK_CUR) < 0 ||
                write(STDOUT_FILENO, "x", 1) != 1) {
                return 1;
            }
        }
        return 3;
    }
    if (mode == "wait-forever") {
        for (unsigned left = kMostSeconds; left > 0;) {
            left = sleep(left);
        }
        return 3;
    }
    if (mode == "write-a-line-on-errors") {
        const std::string_view line = "stand_in: a line on standard error\n";
        return write(STDERR_FILENO, line.data(), line.size()) < 0 ? 1 : 0;
    }
    return 2;
}
