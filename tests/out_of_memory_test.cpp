#include "platform/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "platform/standard_output.h"
#include "scratch_dir.h"

namespace {

TEST(OutOfMemory, EachStageSetsItsMessageAndPutsTheLastOneBack) {
    const char* const usual = setOutOfMemoryMessage("loading\t");
    EXPECT_STREQ(setOutOfMemoryMessage(usual), "loading\t");
}

#if GTEST_HAS_DEATH_TEST && !defined(RYCHECK_SANITIZED)

bool redirectStandardOutput(const std::string& path) {
#ifdef _MSC_VER
    std::FILE* reopened = nullptr;  // freopen itself is deprecated there
    return freopen_s(&reopened, path.c_str(), "w", stdout) == 0;
#else
    return std::freopen(path.c_str(), "w", stdout) != nullptr;
#endif
}

// The sanitizers' allocator reports an impossible request itself, so this
// runs in the plain builds only.
TEST(OutOfMemoryDeathTest, FlushesTheOutputThenEndsWithTheMessage) {
    // A fixed name: where death tests start a new process (Windows), the
    // test runs again in it up to the statement.
    const std::string output =
        (std::filesystem::temp_directory_path() / "rycheck-out-of-memory-test.txt").string();
    EXPECT_EXIT(
        {
            if (!redirectStandardOutput(output)) {
                std::_Exit(2);
            }
            endRunWhenMemoryRunsOut("There is not enough memory to complete the run.\t");
            writeOutput("written before; ");
            // More than any machine has, but within what an allocation may ask.
            volatile std::size_t tooMuch = std::size_t{1} << 62;
            char* volatile never = new char[tooMuch];
            never[0] = 0;
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(readWholeFile(output),
              "written before; There is not enough memory to complete the run.\t");
    std::filesystem::remove(output);
}

#endif

}  // namespace
