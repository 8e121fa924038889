#include "platform/memory_advice.h"

#ifdef __linux__

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace rycheck {

void adviseHugePages(void* start, std::size_t bytes) {
    // madvise takes whole pages: advise only the pages inside the block.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t intoFirst = (page - begin % page) % page;
    const std::uintptr_t pastLast = (begin + bytes) % page;
    if (bytes > intoFirst + pastLast) {
        madvise(static_cast<char*>(start) + intoFirst, bytes - intoFirst - pastLast, MADV_HUGEPAGE);
    }
}

}  // namespace rycheck

#else

namespace rycheck {

void adviseHugePages(void*, std::size_t) {}

}  // namespace rycheck

#endif
