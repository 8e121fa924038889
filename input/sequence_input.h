#pragma once

// The two input files turned into the lists the program works on: the
// genome into its words of kWordLength symbols, the reads file into one read
// per line. Both are lowercased and, in the alphabet modes "B" and "b",
// reduced to the two symbols of input/alphabet.h: kPurine for a purine,
// kPyrimidine for everything else.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "input/alphabet.h"

namespace rycheck {

// One byte of either file as it is stored: "A" to "Z" are lowercased (no other
// byte changes); then, when `alphabetMode` is "B" or "b", "a" and "g" become
// kPurine and every other byte, whatever it is, becomes kPyrimidine.
char convertSymbol(unsigned char byte, char alphabetMode);

// The words of a genome file's raw bytes. Every byte before the first byte 26
// that is not whitespace (space, tab, line feed, carriage return, vertical tab,
// form feed) is a base; a zero byte is a base like any other. There is one
// word for every window of kWordLength consecutive bases, in genome order:
// N - kWordLength + 1 words for N bases, none when N < kWordLength. Every
// word is exactly kWordLength bytes long.
std::vector<std::string> genomeWords(std::string bytes, char alphabetMode);

// The reads of a reads file's raw bytes: one per line, as takeTextLine splits
// them (a line feed ends a line and starts none by itself, CR LF counts as a
// line end, byte 26 ends the text). Every other byte of a line, spaces and
// tabs included, is a symbol of its read, so a read is as long as its line.
// An empty file has no reads; an empty line is an empty read.
std::vector<std::string> readsFromText(std::string_view bytes, char alphabetMode);

// Append the words of the file `genome_file_name` to `words`, or the reads of
// `reads_file_name` to `reads`, and return true. When the file cannot be
// opened or read, the loader prints its message on standard output (ending
// in a tab, no line end), leaves the list unchanged and returns false.
// Nothing in a file is refused: whatever it holds, it is read by the rules
// above.
[[nodiscard]] bool readGenomeFile(std::string genome_file_name, std::vector<std::string>& words,
                                  char alphabetMode);
[[nodiscard]] bool readReadsFile(std::string reads_file_name, std::vector<std::string>& reads,
                                 char alphabetMode);

// Prints each word on a line of its own, then "Vector total size is: " and the
// number of words, and hands the listing to the system. Always returns true.
bool printWords(const std::vector<std::string>& words);

}  // namespace rycheck
