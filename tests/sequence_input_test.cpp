/*
 * Pins down how the bytes of a genome and of a reads file turn into the symbols the program
 * compares. One byte's conversion is checked first, against a model written out here; the tables
 * and tests after it then build on that conversion for whole texts. A genome is one run of bases
 * cut into overlapping words with whitespace skipped, while reads are kept line by line with
 * spaces and tabs as symbols. The last tests go through real files in a scratch folder, where the
 * loaders add to lists the caller owns and report failure by their result and a message.
 */
#include "input/sequence_input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "captured_stream.h"
#include "test_data.h"
#include "test_files.h"

namespace rycheck {
namespace {

using Words = std::vector<std::string>;
using namespace std::string_literals;

const char kLineEnds[][8] = {"LF", "CRLF"};

// The tables are written with LF alone; a label other than "CRLF" returns the text as it stands.
std::string inLineEnd(const std::string& text, std::string_view lineEnd) {
    return lineEnd == "CRLF" ? withCrlf(text) : text;
}

TEST(ConvertSymbol, MatchesLowercaseThenReduceForEveryByte) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        // Bytes of 128 and above bypass std::tolower, whose answer for them depends on the locale;
        // the model expects them unchanged.
        const char lowered =
            value < 128 ? static_cast<char>(std::tolower(value)) : static_cast<char>(byte);
        const char reduced = lowered == 'a' || lowered == 'g' ? kPurine : kPyrimidine;
        EXPECT_EQ(convertSymbol(byte, kReduceToPurinesAndPyrimidines), reduced) << value;
        // The letter 'b' must reduce just as the constant does, while 'R' and the zero byte only
        // lowercase.
        EXPECT_EQ(convertSymbol(byte, 'b'), reduced) << value;
        EXPECT_EQ(convertSymbol(byte, 'R'), lowered) << value;
        EXPECT_EQ(convertSymbol(byte, '\0'), lowered) << value;
    }
}

struct GenomeCase {
    const char* name;
    // A std::string rather than a pointer, so that a row can hold a zero byte without being cut
    // short there.
    std::string text;
    Words words;
};

// Among these, the worked example's twelve bases, written in the ways a
// genome file may hold them, give its words (kWorkedWords, from test_data.h).
const GenomeCase kGenomeCases[] = {
    {"empty file", "", {}},
    {"whitespace only", " \n\t\n", {}},
    {"nine bases", "ACGTACGTA\n", {}},
    {"ten bases", "ACGTACGTAC\n", {ry("ryryryryry")}},
    {"ten bases without line end", "ACGTACGTAC", {ry("ryryryryry")}},
    {"eleven bases", "ACGTACGTACG\n", {ry("ryryryryry"), ry("yryryryryr")}},
    {"twelve bases", "AACCGGTTAACC\n", kWorkedWords},
    {"no line end at the end", "AACCGGTTAACC", kWorkedWords},
    {"trailing blank lines and spaces", "AACCGGTTAACC\n\n  \t\n", kWorkedWords},
    {"split over lines", "AACCG\nGTTAA\nCC\n", kWorkedWords},
    {"spaces, tabs, vertical tab and form feed inside", "AA CC\tGG\vTT\fAA CC", kWorkedWords},
    {"lowercase", "aaccggttaacc\n", kWorkedWords},
    {"header line taken as bases",
     ">id G\nAAAAAAAA\n",
     {ry("yyyrrrrrrr"), ry("yyrrrrrrrr"), ry("yrrrrrrrrr")}},
    {"N, digits and punctuation", "N1-.gGaA*0\n", {ry("yyyyrrrryy")}},
    {"byte 26 ends the text",
     "AACCGGTTAA\x1a"
     "CC\n",
     {ry("rryyrryyrr")}},
    {"byte 26 first",
     "\x1a"
     "AACCGGTTAACC\n",
     {}},
    {"zero bytes and bytes of 128 and above",
     "\x80\xff\xe0"s + '\0' + "AGAGAG\n",
     {ry("yyyyrrrrrr")}},
};

TEST(GenomeWords, CutsEveryCompleteWindowInBothLineEnds) {
    for (const char* lineEnd : kLineEnds) {
        for (const GenomeCase& c : kGenomeCases) {
            EXPECT_EQ(genomeWords(inLineEnd(c.text, lineEnd), kReduceToPurinesAndPyrimidines),
                      c.words)
                << c.name << " (" << lineEnd << ")";
        }
    }
}

TEST(GenomeWords, AgreesWithSimpleModelOnLongGenome) {
    // The fixed seed gives the same text on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string bases = "ACGTacgtN";
    std::string text;
    std::string reduced;
    for (int i = 0; i < 3000; ++i) {
        const char base = bases[random() % bases.size()];
        text += base;
        reduced += convertSymbol(static_cast<unsigned char>(base), kReduceToPurinesAndPyrimidines);
        // Breaks go into the text but not into `reduced`, so the model's windows run straight
        // across them.
        if (random() % 13 == 0) {
            text += random() % 2 != 0 ? "\r\n" : " ";
        }
    }
    Words expected;
    // Adding to `start` avoids subtracting from an unsigned size, which would wrap for a short
    // text. With words of ten, 3000 bases give 2991 windows.
    for (std::size_t start = 0; start + kWordLength <= reduced.size(); ++start) {
        expected.push_back(reduced.substr(start, kWordLength));
    }
    EXPECT_EQ(genomeWords(text, kReduceToPurinesAndPyrimidines), expected);
}

TEST(GenomeWords, WithoutReductionOnlyLowercases) {
    // The characters @ [ ` { sit just outside the letter ranges in ASCII, so a range check off by
    // one would change them. Twelve bytes before the line end make three words of ten.
    const std::string text = "AbC19\xe0\xC1"s + '\0' + "@[`{\n";
    const Words words = genomeWords(text, 'x');
    const std::string lowered = "abc19\xe0\xC1"s + '\0' + "@[`{";
    // Fatal on a mismatch, because with many more words the substr below would start past the end
    // of `lowered` and throw.
    ASSERT_EQ(words.size(), 3u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i], lowered.substr(i, kWordLength)) << i;
        EXPECT_EQ(words[i].size(), kWordLength);
    }
}

struct ReadsCase {
    const char* name;
    std::string text;
    Words reads;
};

// A line end closes a read and does not open another: "ACCG\n" is one read, "ACCG\n\n\n" is three,
// the last two empty. Byte 26 right after a line end adds no empty read either.
const ReadsCase kReadsCases[] = {
    {"empty file", "", {}},
    {"one line end", "\n", {""}},
    {"one line", "ACCG\n", {ry("ryyr")}},
    {"last line without line end", "ACCG", {ry("ryyr")}},
    {"empty line between lines", "ACCG\n\nT\n", {ry("ryyr"), "", ry("y")}},
    {"blank lines at the end", "ACCG\n\n\n", {ry("ryyr"), "", ""}},
    {"case makes no difference", "AcGt\nacgt\n", {ry("ryry"), ry("ryry")}},
    {"spaces and tabs stay", " a\tg \n", {ry("yryry")}},
    {"bytes of 128 and above, zero byte", "\x80G\xff"s + '\0' + "\n", {ry("yryy")}},
    {"byte 26 ends the text", "AG\nC\x1aGG\n", {ry("rr"), ry("y")}},
    {"byte 26 first",
     "\x1a"
     "AG\n",
     {}},
    {"byte 26 after the last line end", "AG\n\x1a", {ry("rr")}},
};

TEST(ReadsFromText, OneReadPerLineInBothLineEnds) {
    for (const char* lineEnd : kLineEnds) {
        for (const ReadsCase& c : kReadsCases) {
            EXPECT_EQ(readsFromText(inLineEnd(c.text, lineEnd), kReduceToPurinesAndPyrimidines),
                      c.reads)
                << c.name << " (" << lineEnd << ")";
        }
    }
}

// A carriage return belongs to the line end only directly before LF; elsewhere it reduces to a
// pyrimidine like other text. In "AG\r\r\nC\n" the first one is the third symbol of "rry" and the
// second goes with the LF. These texts skip inLineEnd so that each stays where it was put.
TEST(ReadsFromText, CarriageReturnOutsideCrlfIsText) {
    const ReadsCase cases[] = {
        {"CR-only line ends", "AG\rC\rA\r", {ry("rryyyry")}},
        {"CR CR LF", "AG\r\r\nC\n", {ry("rry"), ry("y")}},
        {"CR at the very end", "AG\r", {ry("rry")}},
        {"LF CR", "AG\n\rC\n", {ry("rr"), ry("yy")}},
    };
    for (const ReadsCase& c : cases) {
        EXPECT_EQ(readsFromText(c.text, kReduceToPurinesAndPyrimidines), c.reads) << c.name;
    }
}

TEST(ReadsFromText, WithoutReductionOnlyLowercases) {
    EXPECT_EQ(readsFromText("AcG\x80 1\xC1\r\nZ", 'x'), (Words{"acg\x80 1\xC1", "z"}));
}

TEST(SequenceFiles, LoadersAppendToTheirLists) {
    const ScratchDir dir;
    dir.write("genome.txt", "AACCGGTTAACC\r\n");
    dir.write("reads.txt", "ACCG\r\nT");
    // The entry already present shows that loading appends behind it and does not replace the
    // list.
    Words words = {"first"};
    Words reads = {"first"};
    EXPECT_TRUE(readGenomeFile(dir.file("genome.txt"), words, kReduceToPurinesAndPyrimidines));
    EXPECT_TRUE(readReadsFile(dir.file("reads.txt"), reads, kReduceToPurinesAndPyrimidines));
    EXPECT_EQ(words, (Words{"first", ry("rryyrryyrr"), ry("ryyrryyrry"), ry("yyrryyrryy")}));
    EXPECT_EQ(reads, (Words{"first", ry("ryyr"), ry("y")}));
}

TEST(SequenceFiles, UnreadableFileLeavesListUnchanged) {
    const ScratchDir dir;
    std::filesystem::create_directory(dir.path / "folder");
    // A folder is the second kind of failure: on POSIX systems it can be opened for reading, and
    // only the read itself fails.
    for (const char* name : {"missing.txt", "folder"}) {
        Words words = {"kept"};
        Words reads = {"kept"};
        CapturedStream output(1);
        EXPECT_FALSE(readGenomeFile(dir.file(name), words, kReduceToPurinesAndPyrimidines)) << name;
        EXPECT_FALSE(readReadsFile(dir.file(name), reads, kReduceToPurinesAndPyrimidines)) << name;
        // Taken once after both calls, so the text also fixes the order: the genome's message,
        // then the reads'.
        EXPECT_EQ(output.take(), kNoGenomeMessage + kNoReadsMessage);
        EXPECT_EQ(words, Words{"kept"}) << name;
        EXPECT_EQ(reads, Words{"kept"}) << name;
    }
}

}  // namespace
}  // namespace rycheck
