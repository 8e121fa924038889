#include "app/read_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;
using namespace std::string_literals;

TEST(ContainsWord, IsTrueExactlyForAnEqualEntry) {
    const Words words = {"rryyrryyrr", "ryyrryyrry", "rryyrryyrr", "ab\0cdefghi"s};
    const struct {
        std::string word;
        bool found;
    } cases[] = {
        {"rryyrryyrr", true}, {"ryyrryyrry", true},   {"ab\0cdefghi"s, true},
        {"rryyrryyr", false}, {"rryyrryyrry", false}, {"ab", false},
        {"", false},          {"yyyyyyyyyy", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(containsWord(words, c.word), c.found) << '"' << c.word << '"';
    }
    EXPECT_FALSE(containsWord({}, ""));
}

TEST(DistinctWords, KeepsFirstOccurrencesInOrder) {
    const Words words = {"yyyyyyyyyy", "rrrrrrrrrr", "yyyyyyyyyy", "abcdefghij", "rrrrrrrrrr",
                         "abcdefghij", "ryr",        "ryr",        "ryr\0"s,     "rrrrrrrrry"};
    EXPECT_EQ(distinctWords(words),
              (Words{"yyyyyyyyyy", "rrrrrrrrrr", "abcdefghij", "ryr", "ryr\0"s, "rrrrrrrrry"}));
    EXPECT_TRUE(distinctWords({}).empty());
}

}  // namespace
