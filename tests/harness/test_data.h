#pragma once

// What several tests share: the worked example of the README, the program's
// messages, every word there is, and text with CR LF line ends.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "expected_output.h"
#include "input/sequence_input.h"

// Lines of text, each ended by a line feed.
inline std::string linesOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The example the README walks through, and the manual page with its first
// four reads: twelve bases, five reads, each file ended by a line end.
inline const std::string kWorkedBases = "AACCGGTTAACC";
inline const std::vector<std::string> kWorkedReadLines = {"ACCGGTTAAC", "AACCGGTTAA", "ACC", "A",
                                                          "AACCGGTTAACC"};
inline const std::string kWorkedGenome = kWorkedBases + "\n";
inline const std::string kWorkedReads = linesOf(kWorkedReadLines);

// Its words and its report, written out as the README gives them rather
// than worked out, so that they hold the model (outputFor) too. A change of
// the word length renews them, with the README's and the manual page's
// worked example; a change of the two symbols renews only those two.
inline const std::vector<std::string> kWorkedWords = {ry("rryyrryyrr"), ry("ryyrryyrry"),
                                                      ry("yyrryyrryy")};
inline const std::string kWorkedListing = listing(kWorkedWords);
// The output of a run on the worked genome and the reads `reduced` (already
// reduced, as ry() writes them): its listing, then each read's report line
// against its words.
inline std::string workedRun(const std::vector<std::string>& reduced) {
    std::string output = kWorkedListing;
    for (const std::string& read : reduced) {
        output += reportAgainst(kWorkedWords, read);
    }
    return output;
}

inline const std::string kWorkedOutput =
    kWorkedListing + report(ry("ryyrryyrry"), true, true) + report(ry("rryyrryyrr"), true, true) +
    report(ry("ryy"), false, true) + report(ry("r"), false, true) +
    report(ry("rryyrryyrryy"), false, false);

// The messages that end a failed run, as the program prints them.
inline const std::string kNoGenomeMessage =
    "The genome file could not be opened. Check the location.\t";
inline const std::string kNoReadsMessage =
    "The read file could not be opened. Check the location.\t";
inline const std::string kGenomeTooLargeMessage =
    "The genome file is too large for the available memory.\t";
inline const std::string kReadsTooLargeMessage =
    "The read file is too large for the available memory.\t";

// Every word of kWordLength of the two symbols, 2^kWordLength of them, in
// an order unlike counting: the n-th is 617 n mod 2^kWordLength written in
// binary, lowest bit first, kPyrimidine for a one (617 is odd, so every word
// comes once). So a scan, a set or a tree cannot pass a test by the order of
// its input alone.
inline std::vector<std::string> allRyWords() {
    const std::size_t count = std::size_t{1} << rycheck::kWordLength;
    std::vector<std::string> words;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t code = n * 617 % count;
        std::string word(rycheck::kWordLength, rycheck::kPurine);
        for (std::size_t bit = 0; bit < rycheck::kWordLength; ++bit) {
            if ((code >> bit & 1U) != 0) {
                word[bit] = rycheck::kPyrimidine;
            }
        }
        words.push_back(word);
    }
    return words;
}

// `pattern` repeated, and cut, to a word of kWordLength bytes:
// wordOf(ry("rryy")) is "rryyrryyrr" for words of ten.
inline std::string wordOf(std::string_view pattern) {
    std::string word;
    while (word.size() < rycheck::kWordLength) {
        word += pattern;
    }
    return word.substr(0, rycheck::kWordLength);
}

// The same text with every line feed written as CR LF.
inline std::string withCrlf(std::string_view text) {
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    return crlf;
}
