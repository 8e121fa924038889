#include "app/read_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_data.h"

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
    const std::vector<PackedWord> packed = packWords(words);
    for (const auto& c : cases) {
        EXPECT_EQ(containsWord(packed, c.word), c.found) << '"' << c.word << '"';
    }
    EXPECT_FALSE(containsWord({}, ""));
    EXPECT_FALSE(containsWord({}, "rrrrrrrrrr"));
}

TEST(ContainsWord, FindsEveryEntryOfAFullList) {
    const Words words = allRyWords();
    const std::vector<PackedWord> packed = packWords(words);
    for (const std::string& word : words) {
        ASSERT_TRUE(containsWord(packed, word)) << word;
        std::string changed = word;
        changed[9] = 'a';
        ASSERT_FALSE(containsWord(packed, changed)) << changed;
    }
}

// The scan takes four entries at a time and the rest one by one: lists of
// every length up to twelve, so that each entry is found in either part.
TEST(ContainsWord, FindsEachEntryOfListsOfEveryLength) {
    const Words all = allRyWords();
    for (std::size_t length = 1; length <= 12; ++length) {
        const Words words(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        const std::vector<PackedWord> packed = packWords(words);
        for (const std::string& word : words) {
            EXPECT_TRUE(containsWord(packed, word)) << word << " in a list of " << length;
        }
        EXPECT_FALSE(containsWord(packed, all[length])) << "a list of " << length;
    }
}

TEST(DistinctWords, KeepsFirstOccurrencesInOrder) {
    const Words words = {"yyyyyyyyyy", "rrrrrrrrrr", "yyyyyyyyyy", "abcdefghij", "rrrrrrrrrr",
                         "abcdefghij", "ryr",        "ryr",        "ryr\0"s,     "rrrrrrrrry"};
    EXPECT_EQ(distinctWords(words),
              (Words{"yyyyyyyyyy", "rrrrrrrrrr", "abcdefghij", "ryr", "ryr\0"s, "rrrrrrrrry"}));
    EXPECT_TRUE(distinctWords({}).empty());
}

TEST(DistinctWords, TellsAllTenSymbolWordsApart) {
    const Words all = allRyWords();
    Words repeated = all;
    repeated.insert(repeated.end(), all.rbegin(), all.rend());
    EXPECT_EQ(distinctWords(repeated), all);
}

TEST(PackWords, KeepsTenByteWordsInOrder) {
    const std::vector<PackedWord> packed = packWords({"ryryryryry", "short", "abcdefghij"});
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_EQ(std::string(packed[0].begin(), packed[0].end()), "ryryryryry");
    EXPECT_EQ(std::string(packed[1].begin(), packed[1].end()), "abcdefghij");
}

}  // namespace
