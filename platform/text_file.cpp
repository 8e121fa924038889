#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace rycheck {

namespace {

constexpr char kEndOfText = 26;

// Reads go to the system directly, block by block: a stdio read of a pipe
// waits until its whole request is filled, long past the end of the text.
constexpr std::size_t kBlock = std::size_t{1} << 20;

#ifdef _WIN32
int openForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }
long readBlock(int file, char* into) { return _read(file, into, static_cast<unsigned>(kBlock)); }
void closeFile(int file) { _close(file); }
constexpr char kFolderSeparator = '\\';
constexpr std::string_view kSeparator = "\\";

bool isAbsolute(std::string_view name) {
    const bool fromADrive =
        name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
    return fromADrive || name.starts_with("\\\\") || name.starts_with("//");
}

// UTF-16 as the system gives it, written as UTF-8 into `into`, which has
// room for three bytes a unit: a pair of surrogates is one character of four
// bytes, an unpaired one the three bytes of its value. Returns the length.
std::size_t writtenAsUtf8(const wchar_t* wide, std::size_t units, char* into) {
    std::size_t length = 0;
    const auto out = [&](unsigned value) { into[length++] = static_cast<char>(value); };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t character = static_cast<char16_t>(wide[i]);
        const bool paired = character >= 0xd800U && character <= 0xdbffU && i + 1 < units &&
                            wide[i + 1] >= 0xdc00 && wide[i + 1] <= 0xdfff;
        if (paired) {
            character = 0x10000U + ((character - 0xd800U) << 10U) +
                        (static_cast<char16_t>(wide[++i]) - 0xdc00U);
        }
        if (character < 0x80U) {
            out(character);
        } else if (character < 0x800U) {
            out(0xc0U | character >> 6U);
            out(0x80U | (character & 0x3fU));
        } else if (character < 0x10000U) {
            out(0xe0U | character >> 12U);
            out(0x80U | (character >> 6U & 0x3fU));
            out(0x80U | (character & 0x3fU));
        } else {
            out(0xf0U | character >> 18U);
            out(0x80U | (character >> 12U & 0x3fU));
            out(0x80U | (character >> 6U & 0x3fU));
            out(0x80U | (character & 0x3fU));
        }
    }
    into[length] = '\0';
    return length;
}
#else
int openForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }
long readBlock(int file, char* into) { return read(file, into, kBlock); }
void closeFile(int file) { close(file); }
constexpr char kFolderSeparator = '/';
constexpr std::string_view kSeparator = "/";

bool isAbsolute(std::string_view name) { return name.starts_with('/'); }

// Room for any path the system tells at once (PATH_MAX on Linux).
constexpr std::size_t kFirstFolderRoom = std::size_t{1} << 12;

// The memory for the folder's name comes straight from the system, so that
// the allocator behind operator new and malloc neither sees it nor changes
// by it: a large block that it gave and took back would change where its
// later blocks go, and with that how much a run holds under a memory limit.
char* takeMemory(std::size_t bytes) {
    void* const memory =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<char*>(memory);
}

void giveBack(char* memory, std::size_t bytes) { munmap(memory, bytes); }
#endif

// Appends the next block of `file` to `bytes`, cut at the end of the text.
// Tells how reading goes on: more to read, the text is complete, or an error.
enum class Read { kMore, kComplete, kFailed };

Read appendBlock(int file, std::string& bytes) {
    const std::size_t filled = bytes.size();
    bytes.resize(filled + kBlock);
    const long got = readBlock(file, bytes.data() + filled);
    if (got <= 0) {
        bytes.resize(filled);
        if (got < 0 && errno == EINTR) {
            return Read::kMore;
        }
        return got == 0 ? Read::kComplete : Read::kFailed;
    }
    const auto* end = static_cast<const char*>(
        std::memchr(bytes.data() + filled, kEndOfText, static_cast<std::size_t>(got)));
    if (end != nullptr) {
        bytes.resize(static_cast<std::size_t>(end - bytes.data()));
        return Read::kComplete;
    }
    bytes.resize(filled + static_cast<std::size_t>(got));
    return Read::kMore;
}

}  // namespace

FileBytes readFileBytes(const std::string& path) {
    const int file = openForReading(path);
    if (file < 0) {
        return {{}, errno};
    }
    // Room for the whole of a plain file at once spares the copies of a
    // growing buffer; a stream of unknown size grows as it comes. A size
    // beyond half of what a string may hold (a sparse file can claim up to
    // 2^63 bytes) is asked for as that half: it fails as any allocation too
    // large for the memory fails, through the new handler, where a request
    // past the string's limit would throw length_error instead.
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(path, size_error);
    std::string bytes;
    const std::uintmax_t room =
        size_error ? 0 : std::min<std::uintmax_t>(size, bytes.max_size() / 2);
    bytes.reserve(static_cast<std::size_t>(room) + kBlock);
    Read state = Read::kMore;
    while (state == Read::kMore) {
        state = appendBlock(file, bytes);
    }
    const int error = errno;
    closeFile(file);
    if (state == Read::kFailed) {
        return {{}, error};
    }
    return {std::move(bytes), 0};
}

#ifdef _WIN32

CurrentFolder::CurrentFolder() {
    // With no buffer the system allocates one of the length needed (with
    // malloc, whose failure reaches no handler of the run).
    wchar_t* const wide = _wgetcwd(nullptr, 0);
    if (wide == nullptr) {
        return;
    }
    const std::size_t units = std::wcslen(wide);
    auto* const utf8 = static_cast<char*>(std::malloc(3 * units + 1));
    if (utf8 != nullptr) {
        memory_ = utf8;
        size_ = writtenAsUtf8(wide, units, utf8);
        path_ = {utf8, size_};
    }
    std::free(wide);
}

CurrentFolder::~CurrentFolder() { std::free(memory_); }

#else

CurrentFolder::CurrentFolder() {
    // The system tells a path of up to PATH_MAX bytes at once; the C library
    // finds a longer one name by name, and is asked again with twice the
    // room each time it does not fit.
    for (std::size_t room = kFirstFolderRoom; room != 0;
         room = room <= SIZE_MAX / 2 ? 2 * room : 0) {
        char* const memory = takeMemory(room);
        if (memory == nullptr) {
            return;
        }
        if (getcwd(memory, room) != nullptr) {
            memory_ = memory;
            size_ = room;
            path_ = memory;
            return;
        }
        const int error = errno;
        giveBack(memory, room);
        if (error != ERANGE) {
            return;
        }
    }
}

CurrentFolder::~CurrentFolder() {
    if (memory_ != nullptr) {
        giveBack(memory_, size_);
    }
}

#endif

std::array<std::string_view, 3> CurrentFolder::pathOf(std::string_view name) const {
    if (isAbsolute(name)) {
        return {std::string_view(), std::string_view(), name};
    }
    const bool endsInSeparator = !path_.empty() && path_.back() == kFolderSeparator;
    return {path_, endsInSeparator ? std::string_view() : kSeparator, name};
}

CurrentFolder currentFolder() { return {}; }

std::string_view textModeContent(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.find(kEndOfText), bytes.size()));
}

std::string_view takeTextLine(std::string_view& text) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
        const std::string_view last = text;
        text = {};
        return last;
    }
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed + 1);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::size_t countTextLines(std::string_view text) {
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

}  // namespace rycheck
