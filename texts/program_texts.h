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

// Lines on standard error, for the person at the terminal (a plain run has
// none): each is kTellPrefix, the line and a line end. Each "{}" stands for
// a value filled in when the line is told.
inline constexpr std::string_view kTellPrefix = "rycheck: ";

// Arguments given: the version, where the usage is (the manual page; on
// Windows, where there is none, the README beside the program), the two
// files and the folder they are read in.
#ifdef _WIN32
inline constexpr std::string_view kArgumentsIgnored =
    "rycheck {} takes no arguments and ignores them (see README.md); it reads {} and {} in {}";
#else
inline constexpr std::string_view kArgumentsIgnored =
    "rycheck {} takes no arguments and ignores them (see man rycheck); it reads {} and {} in {}";
#endif

// An input that could not be opened or read: its path, the system's reason.
inline constexpr std::string_view kCannotRead = "{}: {}";

// A write to standard output that failed: the system's reason.
inline constexpr std::string_view kWriteError = "write error: {}";

// Memory ran out, told where standard output's message did not show: the
// message, less its tab.
inline constexpr std::string_view kOutOfMemory = "{}";

// An input plainly of another kind than the program reads: the file's name
// and one of the kinds below. A hint only: the run goes on as before.
inline constexpr std::string_view kHint =
    "{} {} and is read as it is; see \"From the files you have\" in the README";
inline constexpr std::string_view kGzipKind = "is gzip-compressed";
inline constexpr std::string_view kBzip2Kind = "is bzip2-compressed";
inline constexpr std::string_view kXzKind = "is xz-compressed";
inline constexpr std::string_view kZstdKind = "is zstd-compressed";
inline constexpr std::string_view kZipKind = "is a zip archive";
inline constexpr std::string_view kUtf16Kind = "is UTF-16 text";
inline constexpr std::string_view kUtf32Kind = "is UTF-32 text";
inline constexpr std::string_view kUtf8MarkKind = "starts with a UTF-8 byte order mark";
inline constexpr std::string_view kNulBytesKind =
    "holds NUL bytes (most often UTF-16 text without a byte order mark)";
inline constexpr std::string_view kFastaHeaderKind = "starts with a FASTA header line";
inline constexpr std::string_view kFastaKind = "looks like FASTA";
inline constexpr std::string_view kFastqKind = "looks like FASTQ";

// The lines on standard error, and the kinds of file their hints name.
inline constexpr std::array kTellTexts = {kArgumentsIgnored, kCannotRead, kWriteError, kOutOfMemory,
                                          kHint};
inline constexpr std::array kHintKinds = {
    kGzipKind,  kBzip2Kind,    kXzKind,       kZstdKind,        kZipKind,   kUtf16Kind,
    kUtf32Kind, kUtf8MarkKind, kNulBytesKind, kFastaHeaderKind, kFastaKind, kFastqKind};

}  // namespace rycheck::texts
