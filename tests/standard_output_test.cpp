#include "platform/standard_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each way of adding output hands every full chunk to the system as it goes,
// so that a long listing is never held whole in memory; the rest goes out
// with handOverOutput.
TEST(StandardOutput, HandsEachFullChunkToTheSystemAsItGoes) {
    const std::vector<std::string> lines(1000, std::string(99, 'r'));
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    const struct {
        const char* name;
        std::function<void()> add;
    } writers[] = {
        {"writeOutput",
         [&] {
             for (const std::string& line : lines) {
                 writeOutput(line + "\n");
             }
         }},
        {"writeOutput in pieces",
         [&] {
             for (const std::string& line : lines) {
                 writeOutput({line, "\n"});
             }
         }},
        {"writeLines", [&] { writeLines(lines); }},
    };
    for (const auto& writer : writers) {
        testing::internal::CaptureStdout();
        writer.add();
        const std::string early = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        handOverOutput();
        const std::string rest = testing::internal::GetCapturedStdout();
        EXPECT_GE(early.size(), std::size_t{1} << 16) << writer.name;
        EXPECT_LT(early.size(), all.size()) << writer.name;
        EXPECT_TRUE(early + rest == all) << writer.name;
    }
}

}  // namespace
