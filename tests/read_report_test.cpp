#include "app/read_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_data.h"

namespace rycheck {
namespace {

using Words = std::vector<std::string>;
using namespace std::string_literals;

TEST(ContainsWord, IsTrueExactlyForAnEqualEntry) {
    const std::string first = wordOf(ry("rryy"));
    const std::string withZero = wordOf("ab\0cdefghi"s);
    const Words words = {first, wordOf(ry("ryyr")), first, withZero};
    const struct {
        std::string word;
        bool found;
    } cases[] = {
        {first, true},
        {wordOf(ry("ryyr")), true},
        {withZero, true},
        {first.substr(0, kWordLength - 1), false},
        {first + ry("y"), false},
        {first.substr(0, kWordLength - 1) + (first.back() == kPurine ? ry("y") : ry("r")), false},
        {"ab", false},
        {"", false},
        {wordOf(ry("y")), false},
    };
    const std::vector<PackedWord> packed = packWords(words);
    for (const auto& c : cases) {
        EXPECT_EQ(containsWord(packed, c.word), c.found) << '"' << c.word << '"';
    }
    EXPECT_FALSE(containsWord({}, ""));
    EXPECT_FALSE(containsWord({}, wordOf(ry("r"))));
}

TEST(ContainsWord, FindsEveryEntryOfAFullList) {
    const Words words = allRyWords();
    const std::vector<PackedWord> packed = packWords(words);
    for (const std::string& word : words) {
        ASSERT_TRUE(containsWord(packed, word)) << word;
        std::string changed = word;
        changed.back() = otherThanTheSymbols(0);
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
    const std::string ys = wordOf(ry("y"));
    const std::string rs = wordOf(ry("r"));
    const std::string letters = wordOf("abcdefghijklmnopqrstuvwxyz");
    const std::string lastY = rs.substr(0, kWordLength - 1) + ry("y");
    const Words words = {ys,      rs,        ys,        letters,      rs,
                         letters, ry("ryr"), ry("ryr"), ry("ryr\0"s), lastY};
    EXPECT_EQ(distinctWords(words), (Words{ys, rs, letters, ry("ryr"), ry("ryr\0"s), lastY}));
    EXPECT_TRUE(distinctWords({}).empty());
}

// Each byte one bit away from either of the two symbols makes a word of its
// own, at the first position and at the last: the search for repeats reads
// the symbols' bits (ryWordCode), and a bit more or less must not pass for
// a symbol, whatever the two are.
TEST(DistinctWords, TellsBytesOneBitFromTheSymbolsFromThem) {
    const std::string rest = wordOf(ry("r")).substr(1);
    std::string near = {kPurine, kPyrimidine};
    for (const char symbol : {kPurine, kPyrimidine}) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            near += static_cast<char>(static_cast<unsigned char>(symbol) ^ 1U << bit);
        }
    }
    Words words;
    for (const char byte : near + near) {
        words.push_back(byte + rest);
        words.push_back(rest + byte);
    }
    Words expected;
    for (const std::string& word : words) {
        if (std::find(expected.begin(), expected.end(), word) == expected.end()) {
            expected.push_back(word);
        }
    }
    EXPECT_EQ(distinctWords(words), expected);
}

TEST(DistinctWords, TellsAllWordsOfTheWordLengthApart) {
    const Words all = allRyWords();
    Words repeated = all;
    repeated.insert(repeated.end(), all.rbegin(), all.rend());
    EXPECT_EQ(distinctWords(repeated), all);
}

// Words of the word length are packed, in order, and every other length is
// left out; a word and a read that differ in any one byte pack differently.
TEST(PackWords, KeepsWordsOfTheWordLengthInOrder) {
    const std::string first(kWordLength, kPyrimidine);
    const std::string second = std::string(kWordLength - 1, 'a') + "\xff";
    const std::vector<PackedWord> packed =
        packWords({first, first.substr(1), second, std::string(kWordLength + 1, kPurine)});
    EXPECT_EQ(packed, (std::vector<PackedWord>{packWord(first), packWord(second)}));
    for (std::size_t at = 0; at < kWordLength; ++at) {
        std::string changed = first;
        changed[at] = kPurine;
        EXPECT_NE(packWord(changed), packWord(first)) << at;
    }
}

}  // namespace
}  // namespace rycheck
