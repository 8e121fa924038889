#include "platform/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "platform/standard_output.h"
#include "run_program.h"
#include "test_files.h"

namespace rycheck {
namespace {

#if !defined(RYCHECK_SANITIZED) && (!defined(_WIN32) || GTEST_HAS_DEATH_TEST)

bool redirectStandardOutput(const std::string& path) {
#ifdef _MSC_VER
    std::FILE* reopened = nullptr;  // freopen itself is deprecated there
    return freopen_s(&reopened, path.c_str(), "w", stdout) == 0;
#else
    return std::freopen(path.c_str(), "w", stdout) != nullptr;
#endif
}

[[noreturn]] void allocateMoreThanAnyMachineHas() {
    // More than any machine has, but within what an allocation may ask.
    volatile std::size_t tooMuch = std::size_t{1} << 62;
    char* volatile never = new char[tooMuch];
    never[0] = 0;
    std::_Exit(3);
}

// The sanitizers' allocator reports an impossible request itself, so this
// runs in the plain builds only. The message is the one of the stage that
// runs out: the run's own outside any stage, a stage's while it lasts, and
// the run's again once the stage is over.
TEST(OutOfMemoryDeathTest, FlushesTheOutputThenEndsWithTheMessageOfTheStage) {
    // A fixed name: where death tests start a new process (Windows), the
    // test runs again in it up to the statement.
    const std::string output = (scratchRoot() / "out-of-memory-test.txt").string();
    using Stage = OutOfMemoryStage;
    const struct {
        const char* name;
        void (*runOut)();
        const char* message;
    } cases[] = {
        {"outside any stage", [] { allocateMoreThanAnyMachineHas(); }, "for the run\t"},
        {"inside a stage",
         [] {
             const Stage stage = outOfMemoryStage("for the stage\t");
             allocateMoreThanAnyMachineHas();
         },
         "for the stage\t"},
        {"after a stage",
         [] {
             { const Stage stage = outOfMemoryStage("for the stage\t"); }
             allocateMoreThanAnyMachineHas();
         },
         "for the run\t"},
        {"after a stage inside a stage",
         [] {
             const Stage outer = outOfMemoryStage("for the outer stage\t");
             { const Stage inner = outOfMemoryStage("for the inner stage\t"); }
             allocateMoreThanAnyMachineHas();
         },
         "for the outer stage\t"},
    };
    for (const auto& c : cases) {
        const auto runOutOfMemory = [&] {
            if (!redirectStandardOutput(output)) {
                std::_Exit(2);
            }
            endRunWhenMemoryRunsOut("for the run\t");
            writeOutput("written before; ");
            c.runOut();
        };
#ifdef _WIN32
        EXPECT_EXIT(runOutOfMemory(), testing::ExitedWithCode(1), "") << c.name;
#else
        EXPECT_EQ(statusOfChild(runOutOfMemory), 1) << c.name;
#endif
        EXPECT_EQ(readWholeFile(output), std::string("written before; ") + c.message) << c.name;
    }
    std::filesystem::remove(output);
}

#endif

}  // namespace
}  // namespace rycheck
