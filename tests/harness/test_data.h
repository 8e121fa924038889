#pragma once

// What several tests share: the worked example of the README, the program's
// messages and what it tells on standard error, every word there is, and
// text with CR LF line ends.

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
// than worked out, so that they hold the model (outputFor) too.
inline const std::vector<std::string> kWorkedWords = {"rryyrryyrr", "ryyrryyrry", "yyrryyrryy"};
inline const std::string kWorkedListing = listing(kWorkedWords);
// The output of a run on the worked genome and the reads `reduced` (already
// reduced): its listing, then each read's report line against its words.
inline std::string workedRun(const std::vector<std::string>& reduced) {
    std::string output = kWorkedListing;
    for (const std::string& read : reduced) {
        output += reportAgainst(kWorkedWords, read);
    }
    return output;
}

inline const std::string kWorkedOutput =
    kWorkedListing + report("ryyrryyrry", true, true) + report("rryyrryyrr", true, true) +
    report("ryy", false, true) + report("r", false, true) + report("rryyrryyrryy", false, false);

// The messages that end a failed run, as the program prints them.
inline const std::string kNoGenomeMessage =
    "The genome file could not be opened. Check the location.\t";
inline const std::string kNoReadsMessage =
    "The read file could not be opened. Check the location.\t";
inline const std::string kGenomeTooLargeMessage =
    "The genome file is too large for the available memory.\t";
inline const std::string kReadsTooLargeMessage =
    "The read file is too large for the available memory.\t";

// A line the program tells on standard error.
inline std::string toldLine(const std::string& line) { return "rycheck: " + line + "\n"; }

// The line for an input that could not be opened or read: its path, the
// system's reason.
inline std::string cannotRead(const std::string& path, const std::string& reason) {
    return toldLine(path + ": " + reason);
}

#ifdef RYCHECK_VERSION
// The line for arguments given, with the folder the files are read in as
// it is shown, and where it sends the user for the usage: the manual page,
// or on Windows the README beside the program. For the tests that run the
// program, built knowing its version.
inline std::string argumentsLine(const std::string& folder) {
#ifdef _WIN32
    const std::string usage = "(see README.md)";
#else
    const std::string usage = "(see man rycheck)";
#endif
    return toldLine("rycheck " RYCHECK_VERSION " takes no arguments and ignores them " + usage +
                    "; it reads genome_file.txt and reads.txt in " + folder);
}
#endif

// Memory ran out: standard output's message told on standard error too,
// less its tab.
inline std::string toldLessItsTab(const std::string& message) {
    return toldLine(message.substr(0, message.size() - 1));
}
inline const std::string kGenomeTooLargeTold = toldLessItsTab(kGenomeTooLargeMessage);
inline const std::string kReadsTooLargeTold = toldLessItsTab(kReadsTooLargeMessage);

// The hint for a file plainly of another kind.
inline std::string hint(const std::string& file, const std::string& kind) {
    return toldLine(file + " " + kind +
                    " and is read as it is; see \"From the files you have\" in the README");
}

// What a hint names a file that holds NUL bytes and shows nothing else.
inline const std::string kNulBytesKind =
    "holds NUL bytes (most often UTF-16 text without a byte order mark)";

// What the system says of a missing file, and of a folder read as a file.
inline const std::string kNoSuchFile = "No such file or directory";
#ifdef _WIN32
inline const std::string kFolderReason = "Permission denied";
#else
inline const std::string kFolderReason = "Is a directory";
#endif

// Every word of kWordLength "r"/"y" symbols, 2^kWordLength of them, in an
// order unlike counting: the n-th is 617 n mod 2^kWordLength written in
// binary, lowest bit first, "y" for a one (617 is odd, so every word comes
// once). So a scan, a set or a tree cannot pass a test by the order of its
// input alone.
inline std::vector<std::string> allRyWords() {
    const std::size_t count = std::size_t{1} << rycheck::kWordLength;
    std::vector<std::string> words;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t code = n * 617 % count;
        std::string word(rycheck::kWordLength, 'r');
        for (std::size_t bit = 0; bit < rycheck::kWordLength; ++bit) {
            if ((code >> bit & 1U) != 0) {
                word[bit] = 'y';
            }
        }
        words.push_back(word);
    }
    return words;
}

// `pattern` repeated, and cut, to a word of kWordLength bytes:
// wordOf("rryy") is "rryyrryyrr" for words of ten.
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
