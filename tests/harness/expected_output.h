#pragma once

// What the program owes an input, worked out here by the plain rules rather
// than by the program's own code, and a comparison of long outputs that
// shows where they part. The output's labels are written here and nowhere
// else in the tests: every expected line is made by these helpers.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "input/alphabet.h"

// One report line for `read` (already reduced).
inline std::string report(const std::string& read, bool expected, bool actual) {
    return "Genome: " + read +
           (expected ? "[Expected Result = FOUND]" : "[Expected Result = NOT FOUND]") +
           (actual ? "[Actual Result = FOUND]" : "[Actual Result = NOT FOUND]") + "\n";
}

// The listing's last line, before its number.
inline const std::string kCountLabel = "Vector total size is: ";

// The listing's last line for `count` words.
inline std::string countLine(std::size_t count) {
    return kCountLabel + std::to_string(count) + "\n";
}

// The listing of `words` (already reduced): each on a line, then the count.
inline std::string listing(const std::vector<std::string>& words) {
    std::string lines;
    lines.reserve(words.size() * (rycheck::kWordLength + 1) + kCountLabel.size() + 21);
    for (const std::string& word : words) {
        lines += word;
        lines += '\n';
    }
    return lines + countLine(words.size());
}

// The report line for `read` (already reduced) against `words`: the scan
// finds an equal word, the tree a word that starts with the read.
inline std::string reportAgainst(const std::vector<std::string>& words, const std::string& read) {
    bool equal = false;
    bool prefix = false;
    for (const std::string& word : words) {
        equal = equal || word == read;
        prefix = prefix || (!read.empty() && word.compare(0, read.size(), read) == 0);
    }
    return report(read, equal, prefix);
}

// Bases in the purine/pyrimidine alphabet: "A", "a", "G" and "g" are
// kPurine, every other byte kPyrimidine, the program's two symbols.
inline std::string reduced(std::string_view bases) {
    std::string symbols;
    symbols.reserve(bases.size());
    for (const char base : bases) {
        symbols += base == 'A' || base == 'a' || base == 'G' || base == 'g' ? rycheck::kPurine
                                                                            : rycheck::kPyrimidine;
    }
    return symbols;
}

// The n-th byte (0 or 1) of those that are neither of the program's two
// symbols, for the cases of "any other byte".
inline char otherThanTheSymbols(std::size_t n) {
    std::string others;
    for (const char candidate : std::string_view("acgtnx")) {
        if (candidate != rycheck::kPurine && candidate != rycheck::kPyrimidine) {
            others += candidate;
        }
    }
    return others[n];
}

// A reduced word or read as the tests write it, "r" for kPurine and "y" for
// kPyrimidine, "a" and "c" for two bytes that are neither (any other byte as
// it is), in the program's symbols: so a table of cases holds no copy of the
// alphabet, and the program's symbols come from input/alphabet.h alone.
inline std::string ry(std::string_view notation) {
    std::string symbols(notation);
    for (char& symbol : symbols) {
        switch (symbol) {
            case 'r':
                symbol = rycheck::kPurine;
                break;
            case 'y':
                symbol = rycheck::kPyrimidine;
                break;
            case 'a':
            case 'c':
                symbol = otherThanTheSymbols(symbol == 'a' ? 0 : 1);
                break;
            default:
                break;
        }
    }
    return symbols;
}

// The words of `bases` (no whitespace): every window of
// kWordLength, reduced.
inline std::vector<std::string> windowsOf(const std::string& bases) {
    const std::string reducedBases = reduced(bases);
    std::vector<std::string> words;
    for (std::size_t start = 0; start + rycheck::kWordLength <= reducedBases.size(); ++start) {
        words.push_back(reducedBases.substr(start, rycheck::kWordLength));
    }
    return words;
}

// The listing of `bases` (no whitespace): every window of
// kWordLength, reduced, then the count.
inline std::string listingOf(const std::string& bases) { return listing(windowsOf(bases)); }

// The whole output of a run on a genome of `bases` (no whitespace) and the
// read lines `reads` (without line ends).
inline std::string outputFor(const std::string& bases, const std::vector<std::string>& reads) {
    const std::vector<std::string> words = windowsOf(bases);
    std::string output = listingOf(bases);
    for (const std::string& read : reads) {
        output += reportAgainst(words, reduced(read));
    }
    return output;
}

// Bases that do not repeat with any short period.
inline std::string scrambledBases(std::size_t count) {
    std::string bases(count, 'A');
    const char kBases[] = "ACGTTGCA";
    for (std::size_t i = 0; i < count; ++i) {
        bases[i] = kBases[(i * 2654435761U >> 13) % 8];
    }
    return bases;
}

// Compares two long texts; on a difference, shows the line around the first
// differing byte of each.
inline testing::AssertionResult sameText(std::string_view actual, std::string_view expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t lineStart = expected.rfind('\n', at);
    const std::size_t from =
        lineStart == std::string_view::npos || lineStart == at ? at : lineStart + 1;
    return testing::AssertionFailure()
           << "first difference at byte " << at << " of " << actual.size() << " (expected "
           << expected.size() << "):\n  actual:   " << actual.substr(from, 40)
           << "\n  expected: " << expected.substr(from, 40);
}

// What a case writes and what the program owes it. Large ones are made only
// when the case runs: every test process registers every case.
struct Texts {
    std::string genome;
    std::string reads;
    std::string output;
};
