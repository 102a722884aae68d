#pragma once

#include <cstddef>
#include <vector>

// The index's large arrays are filled once, soon after they are sized: on
// huge pages, where the kernel offers them, filling one takes a page fault
// every 2 MiB instead of every 4 KiB. Only a hint: where it fails, or on a
// system without it, the memory is the same, on small pages.

// Asks for huge pages on the whole 2 MiB pages within [data, data + bytes).
void preferHugePages(void* data, std::size_t bytes);

// Room for count elements in v, on huge pages where the kernel offers them;
// throws bad_alloc as reserve does.
template <typename T>
void reserveOnHugePages(std::vector<T>& v, std::size_t count) {
    v.reserve(count);
    preferHugePages(v.data(), v.capacity() * sizeof(T));
}
