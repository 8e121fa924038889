#pragma once

// Files are read as raw bytes and the Windows text-mode rules are applied here,
// in our own code, so a file gives the same result on every platform whichever
// system wrote it.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rycheck {

// What reading a file gave: its text, or why there is none.
struct FileBytes {
    std::string bytes;  // up to and not including the first byte of code 26
    int error = 0;      // the system's error number when the file could not be had
};

// The text of the file at `path`: its bytes, up to and not including the
// first byte of code 26, where text ends. Reading stops there, so a pipe or
// a device whose text has ended is read no further. Any other stream, a FIFO
// or a file whose size the system does not tell included, is read to its end.
// `error` is not 0, and `bytes` empty, when the file cannot be opened or any
// read fails, at any point: a directory, for one, opens on some systems and
// fails only on the first read (EISDIR).
[[nodiscard]] FileBytes readFileBytes(const std::string& path);

// The current folder, for telling the user where a file was looked for:
// its path as the system gives it, or "." where the system cannot tell it
// (the folder was removed) or the memory for its name cannot be had. The
// name is held in memory taken from the system for it alone and given back
// with this object, apart from the memory the run's data come from: however
// deep the folder (its path may be far longer than PATH_MAX), finding its
// name changes nothing else the run does, at any memory limit, and no
// failure to find it reaches the run's out-of-memory handler. On Windows
// the path is the system's own, in UTF-16, written as UTF-8 (an unpaired
// surrogate as the three bytes it would have).
class CurrentFolder {
public:
    CurrentFolder();
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    [[nodiscard]] std::string_view path() const { return path_; }

    // `name`, a path relative to the folder, as a path from the root, in the
    // pieces that make it one after the other: the folder, a separator
    // unless the folder ends in one (the root), the name. An absolute
    // `name` is the last piece alone.
    [[nodiscard]] std::array<std::string_view, 3> pathOf(std::string_view name) const;

private:
    char* memory_ = nullptr;
    std::size_t size_ = 0;
    std::string_view path_ = ".";
};

[[nodiscard]] CurrentFolder currentFolder();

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
