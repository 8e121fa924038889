#pragma once

// What the genome's words and the reads are made of, for every layer that
// works on them without the files (the tree, the report): the word's
// length and the two symbols of the reduction. The code follows each
// wherever it can; what cannot take another value refuses it when it is
// compiled, saying what to change.

#include <cstddef>

namespace rycheck {

// How many symbols a word has.
constexpr std::size_t kWordLength = 10;

// The two symbols of the purine/pyrimidine reduction: "a" and "g" become
// kPurine, every other byte kPyrimidine.
constexpr char kPurine = 'r';
constexpr char kPyrimidine = 'y';
static_assert(kPurine != kPyrimidine, "the reduction's two symbols must differ");

// The alphabet mode the program runs in, as `alphabetMode` of the loaders:
// reduce to kPurine and kPyrimidine. ("b" does the same; any other value
// only lowercases.)
constexpr char kReduceToPurinesAndPyrimidines = 'B';

}  // namespace rycheck
