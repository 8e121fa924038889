#pragma once

// Every text the program prints, each defined once: the code that prints it
// reads it from here, and so does the test that checks the README and the
// manual page against the program. (The other tests keep their own copies of
// the expected output, written out, so that a text changed here by mistake
// still fails them.) Every layer may use this header; it holds nothing else.

#include <array>
#include <string_view>

namespace rycheck::texts {

// The messages that end a run that fails, each followed by a tab and no line
// end. Each is a C string too (its data() ends in a zero byte), for the
// out-of-memory handler.
inline constexpr std::string_view kNoGenomeFile =
    "The genome file could not be opened. Check the location.\t";
inline constexpr std::string_view kNoReadsFile =
    "The read file could not be opened. Check the location.\t";
inline constexpr std::string_view kGenomeTooLarge =
    "The genome file is too large for the available memory.\t";
inline constexpr std::string_view kReadsTooLarge =
    "The read file is too large for the available memory.\t";
inline constexpr std::string_view kNotEnoughMemory =
    "There is not enough memory to complete the run.\t";

inline constexpr std::array kFailureMessages = {kNoGenomeFile, kNoReadsFile, kGenomeTooLarge,
                                                kReadsTooLarge, kNotEnoughMemory};

// The listing's last line: this, then the number of words.
inline constexpr std::string_view kWordCount = "Vector total size is: ";

// A report line: the start, the read, one expected and one actual label.
inline constexpr std::string_view kReportStart = "Genome: ";
inline constexpr std::string_view kExpectedFound = "[Expected Result = FOUND]";
inline constexpr std::string_view kExpectedNotFound = "[Expected Result = NOT FOUND]";
inline constexpr std::string_view kActualFound = "[Actual Result = FOUND]";
inline constexpr std::string_view kActualNotFound = "[Actual Result = NOT FOUND]";

// The key wait's prompt, outside Windows (there the command processor's
// "pause" prints its own).
inline constexpr std::string_view kKeyPrompt = "Press any key to continue . . . ";

// The texts of a run that completes, besides its words and reads.
inline constexpr std::array kOutputTexts = {kWordCount,        kReportStart, kExpectedFound,
                                            kExpectedNotFound, kActualFound, kActualNotFound,
                                            kKeyPrompt};

}  // namespace rycheck::texts
