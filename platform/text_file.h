#pragma once

// Files are read as raw bytes and the Windows text-mode rules are applied here,
// in our own code, so a file gives the same result on every platform whichever
// system wrote it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rycheck {

// The text of the file at `path`: its bytes, up to and not including the
// first byte of code 26, where text ends. Reading stops there, so a pipe or
// a device whose text has ended is read no further. Any other stream, a FIFO
// or a file whose size the system does not tell included, is read to its end.
// None when the file cannot be opened or any read fails, at any point: a
// directory, for one, opens on some systems and fails only on the first read.
[[nodiscard]] std::optional<std::string> readFileText(const std::string& path);

// In text mode a byte of code 26 ends the text: what comes after it is not
// read. Returns a view of `bytes` up to that byte, or of all of them.
std::string_view textModeContent(std::string_view bytes);

// Splits the next line off the front of non-empty `text`, and returns it as a
// view of `text`'s bytes, without its line end. A line ends at a line feed,
// which is consumed together with a carriage return directly before it; any
// other carriage return is part of the line. A last line without a line
// feed is a line too, so an empty `text` holds no line at all.
std::string_view takeTextLine(std::string_view& text);

// How many times takeTextLine can be called on `text`.
std::size_t countTextLines(std::string_view text);

}  // namespace rycheck
