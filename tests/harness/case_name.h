#pragma once

// Names for the cases of a table of parameterised tests, which GoogleTest
// takes in letters, digits and underscores only: "folder in place of the
// genome file" becomes "FolderInPlaceOfTheGenomeFile", "Ctrl-C" "CtrlC".

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <tuple>

inline std::string caseName(std::string_view description) {
    std::string name;
    bool wordStarts = true;
    for (const char c : description) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) == 0) {
            wordStarts = true;
            continue;
        }
        name += wordStarts ? static_cast<char>(std::toupper(byte)) : c;
        wordStarts = false;
    }
    return name;
}

// For a table of cases with a `name`.
template <typename Case>
std::string nameOfCase(const testing::TestParamInfo<Case>& tested) {
    return caseName(tested.param.name);
}

// For a table crossed with the two line ends (true for CR LF):
// "WorkedExample_LF", "WorkedExample_CRLF".
template <typename Case>
std::string nameOfCaseAndLineEnd(const testing::TestParamInfo<std::tuple<Case, bool>>& tested) {
    return caseName(std::get<0>(tested.param).name) + (std::get<1>(tested.param) ? "_CRLF" : "_LF");
}
