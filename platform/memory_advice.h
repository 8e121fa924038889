#pragma once

#include <cstddef>

namespace rycheck {

// Asks the system to back a large, freshly allocated block with huge pages
// where it can (Linux transparent huge pages). Filling a few hundred
// megabytes through ordinary 4 KiB pages costs one page fault per page, more
// than the filling itself. Only a hint: elsewhere, or when refused, nothing
// changes.
void adviseHugePages(void* start, std::size_t bytes);

}  // namespace rycheck
