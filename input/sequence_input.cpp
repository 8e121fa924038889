#include "input/sequence_input.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/memory_advice.h"
#include "platform/out_of_memory.h"
#include "platform/standard_output.h"
#include "platform/text_file.h"
#include "texts/program_texts.h"

namespace rycheck {

namespace {

using SymbolTable = std::array<char, 256>;

constexpr SymbolTable makeSymbolTable(bool reduce) {
    SymbolTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char lowered =
            static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
        const char reduced = lowered == 'a' || lowered == 'g' ? kPurine : kPyrimidine;
        table[static_cast<std::size_t>(byte)] = reduce ? reduced : lowered;
    }
    return table;
}

constexpr SymbolTable kReducedSymbols = makeSymbolTable(true);
constexpr SymbolTable kLoweredSymbols = makeSymbolTable(false);

const SymbolTable& symbolTable(char alphabetMode) {
    return alphabetMode == kReduceToPurinesAndPyrimidines || alphabetMode == 'b' ? kReducedSymbols
                                                                                 : kLoweredSymbols;
}

constexpr std::array<bool, 256> makeWhitespaceTable() {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}

constexpr std::array<bool, 256> kGenomeWhitespace = makeWhitespaceTable();

// A loader's failure ends the run: its message goes out at once.
void reportFailure(std::string_view message) {
    writeOutput(message);
    handOverOutput();
}

// Moving a whole list in keeps the peak memory at one copy of the words.
void appendAll(std::vector<std::string>& list, std::vector<std::string>&& more) {
    if (list.empty()) {
        list = std::move(more);
    } else {
        list.insert(list.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    }
}

}  // namespace

char convertSymbol(unsigned char byte, char alphabetMode) {
    return symbolTable(alphabetMode)[byte];
}

std::vector<std::string> genomeWords(std::string bytes, char alphabetMode) {
    const SymbolTable& symbols = symbolTable(alphabetMode);
    const std::size_t text_size = textModeContent(bytes).size();

    // The bases are packed to the front of the buffer in place, so the genome
    // is held once while the words are cut from it.
    std::size_t bases = 0;
    for (std::size_t i = 0; i < text_size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        bytes[bases] = symbols[byte];
        bases += kGenomeWhitespace[byte] ? 0U : 1U;
    }

    std::vector<std::string> words;
    if (bases < kWordLength) {
        return words;
    }
    words.reserve(bases - kWordLength + 1);
    adviseHugePages(words.data(), words.capacity() * sizeof(std::string));
    for (std::size_t start = 0; start + kWordLength <= bases; ++start) {
        words.emplace_back(bytes.data() + start, kWordLength);
    }
    return words;
}

std::vector<std::string> readsFromText(std::string_view bytes, char alphabetMode) {
    const SymbolTable& symbols = symbolTable(alphabetMode);
    std::string_view text = textModeContent(bytes);
    std::vector<std::string> reads;
    reads.reserve(countTextLines(text));
    adviseHugePages(reads.data(), reads.capacity() * sizeof(std::string));
    while (!text.empty()) {
        const std::string_view word = takeTextLine(text);
        std::string& convertedWord = reads.emplace_back(word.size(), '\0');
        std::transform(word.begin(), word.end(), convertedWord.begin(),
                       [&symbols](char c) { return symbols[static_cast<unsigned char>(c)]; });
    }
    return reads;
}

// The file name is taken by value, as the loaders' interface states: a copy
// of a short name is nothing beside reading the file.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
bool readGenomeFile(std::string genome_file_name, std::vector<std::string>& words,
                    char alphabetMode) {
    const OutOfMemoryStage stage = outOfMemoryStage(texts::kGenomeTooLarge.data());
    std::optional<std::string> in = readFileText(genome_file_name);
    if (!in) {
        reportFailure(texts::kNoGenomeFile);
        return false;
    }
    appendAll(words, genomeWords(std::move(*in), alphabetMode));
    return true;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): as readGenomeFile
bool readReadsFile(std::string reads_file_name, std::vector<std::string>& reads,
                   char alphabetMode) {
    const OutOfMemoryStage stage = outOfMemoryStage(texts::kReadsTooLarge.data());
    const std::optional<std::string> in = readFileText(reads_file_name);
    if (!in) {
        reportFailure(texts::kNoReadsFile);
        return false;
    }
    appendAll(reads, readsFromText(*in, alphabetMode));
    return true;
}

bool printWords(const std::vector<std::string>& words) {
    writeLines(words);
    writeOutput({texts::kWordCount, std::to_string(words.size()), "\n"});
    // The whole listing reaches its reader before the reads are loaded,
    // which may take long from a pipe.
    handOverOutput();
    return true;
}

}  // namespace rycheck
