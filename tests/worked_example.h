/*
 * Holds the inputs of one small run and the exact text expected from it, with A and G written as
 * r, C and T as y.
 */
#pragma once

// The example the README walks through: twelve bases, five reads.

#include <string>

inline const std::string kWorkedGenome = "AACCGGTTAACC\n";
inline const std::string kWorkedReads = "ACCGGTTAAC\nAACCGGTTAA\nACC\nA\nAACCGGTTAACC\n";
inline const std::string kWorkedListing =
    "rryyrryyrr\n"
    "ryyrryyrry\n"
    "yyrryyrryy\n"
    "Vector total size is: 3\n";
// Built from kWorkedListing, so it must stay below it. "ryy" is only the start of a listed word:
// expected NOT FOUND, actual FOUND.
inline const std::string kWorkedOutput =
    kWorkedListing +
    "Genome: ryyrryyrry[Expected Result = FOUND][Actual Result = FOUND]\n"
    "Genome: rryyrryyrr[Expected Result = FOUND][Actual Result = FOUND]\n"
    "Genome: ryy[Expected Result = NOT FOUND][Actual Result = FOUND]\n"
    "Genome: r[Expected Result = NOT FOUND][Actual Result = FOUND]\n"
    "Genome: rryyrryyrryy[Expected Result = NOT FOUND][Actual Result = NOT FOUND]\n";
