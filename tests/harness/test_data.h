#pragma once

// What several tests share: the worked example of the README, the program's
// messages, every ten-symbol word, and text with CR LF line ends.

#include <string>
#include <string_view>
#include <vector>

// The example the README walks through: twelve bases, five reads.
inline const std::string kWorkedGenome = "AACCGGTTAACC\n";
inline const std::string kWorkedReads = "ACCGGTTAAC\nAACCGGTTAA\nACC\nA\nAACCGGTTAACC\n";
inline const std::string kWorkedListing =
    "rryyrryyrr\n"
    "ryyrryyrry\n"
    "yyrryyrryy\n"
    "Vector total size is: 3\n";
inline const std::string kWorkedOutput =
    kWorkedListing +
    "Genome: ryyrryyrry[Expected Result = FOUND][Actual Result = FOUND]\n"
    "Genome: rryyrryyrr[Expected Result = FOUND][Actual Result = FOUND]\n"
    "Genome: ryy[Expected Result = NOT FOUND][Actual Result = FOUND]\n"
    "Genome: r[Expected Result = NOT FOUND][Actual Result = FOUND]\n"
    "Genome: rryyrryyrryy[Expected Result = NOT FOUND][Actual Result = NOT FOUND]\n";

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

// Memory ran out: standard output's message told on standard error too.
inline const std::string kGenomeTooLargeTold =
    toldLine("The genome file is too large for the available memory.");
inline const std::string kReadsTooLargeTold =
    toldLine("The read file is too large for the available memory.");

// The hint for a file plainly of another kind.
inline std::string hint(const std::string& file, const std::string& kind) {
    return toldLine(file + " " + kind +
                    " and is read as it is; see \"From the files you have\" in the README");
}

// What the system says of a missing file, and of a folder read as a file.
inline const std::string kNoSuchFile = "No such file or directory";
#ifdef _WIN32
inline const std::string kFolderReason = "Permission denied";
#else
inline const std::string kFolderReason = "Is a directory";
#endif

// Every word of ten "r"/"y" symbols, in an order unlike counting: the n-th is
// 617 n mod 1024 written in binary, lowest bit first, "y" for a one. So a
// scan, a set or a tree cannot pass a test by the order of its input alone.
inline std::vector<std::string> allRyWords() {
    std::vector<std::string> words;
    for (unsigned n = 0; n < 1024; ++n) {
        const unsigned code = n * 617 % 1024;
        std::string word(10, 'r');
        for (unsigned bit = 0; bit < 10; ++bit) {
            if ((code >> bit & 1U) != 0) {
                word[bit] = 'y';
            }
        }
        words.push_back(word);
    }
    return words;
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
