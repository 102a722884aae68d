#include "accel/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void preferHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The size of a huge page on x86-64 and on aarch64 with 4 KiB pages; a
    // multiple of the page size everywhere, as madvise needs.
    constexpr std::uintptr_t huge = std::uintptr_t{1} << 21u;
    auto const begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t const first = (begin + huge - 1) & ~(huge - 1);
    std::uintptr_t const end = (begin + bytes) & ~(huge - 1);
    if (data != nullptr && first < end) {
        // A kernel without transparent huge pages refuses: nothing changes.
        static_cast<void>(madvise(static_cast<char*>(data) + (first - begin), end - first, MADV_HUGEPAGE));
    }
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}
