#pragma once

// Files that are plainly of another kind than the plain text the program
// reads: compressed (gzip, bzip2, xz, zstd), a zip archive, in UTF-16 or
// UTF-32, with a byte order mark, with NUL bytes, in FASTA or FASTQ. Such a
// file is still read as it is, every byte a base or a symbol by the files'
// rules, since nothing in a file is refused; the user only gets a hint.
// Each looks at a file's text as loaded and nothing more.

#include <string_view>

namespace rycheck {

// What the genome file's text plainly is: one of the kinds of
// texts/program_texts.h (kGzipKind and the rest), which live as long as the
// program, or an empty view when it looks like bases. A first non-blank
// byte ">" is a FASTA header.
[[nodiscard]] std::string_view genomeFormatHint(std::string_view text);

// The same for the reads file's text. A first line that starts with ">" is
// FASTA, one that starts with "@" before a third that starts with "+" FASTQ.
[[nodiscard]] std::string_view readsFormatHint(std::string_view text);

}  // namespace rycheck
