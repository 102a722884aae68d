#include "accel/tree/build/distinct_spheres.h"

#include <cstdint>
#include <cstring>

namespace {

// The bits of the fields that decide a sphere's roots, centre and radius.
struct key {
    std::uint64_t low;   // x and y
    std::uint64_t high;  // z and radius
};

key keyOf(sphere const& one) {
    float const fields[4] = {one.center.x, one.center.y, one.center.z, one.radius};
    std::uint32_t bits[4];
    std::memcpy(bits, fields, sizeof bits);
    return {bits[0] | std::uint64_t{bits[1]} << 32u, bits[2] | std::uint64_t{bits[3]} << 32u};
}

bool operator==(key const& a, key const& b) { return a.low == b.low && a.high == b.high; }

// Mixes all 128 bits into the high bits of the result, which pick the slot.
std::uint64_t hashOf(key const& k) {
    std::uint64_t h = (k.low ^ (k.high * 0x9e3779b97f4a7c15u)) * 0xbf58476d1ce4e5b9u;
    h ^= h >> 31u;
    return h * 0x94d049bb133111ebu;
}

constexpr unsigned prefetchAhead = 16;

}  // namespace

std::vector<unsigned> distinctSpheres(std::vector<sphere> const& spheres) {
    // Open addressing at most half full; a slot holds a kept sphere's index
    // plus one, 0 when free. Spheres go in by index, so the first of a group
    // of repeats is the one found there.
    unsigned shift = 63;
    while ((std::uint64_t{1} << (64u - shift)) < 2 * spheres.size()) {
        --shift;
    }
    std::uint64_t const mask = (std::uint64_t{1} << (64u - shift)) - 1;
    std::vector<unsigned> slots(mask + 1, 0u);
    std::vector<unsigned> kept;
    kept.reserve(spheres.size());
    for (unsigned i = 0; i < spheres.size(); ++i) {
        // The slots are reached at random: asking early for the one needed a
        // few spheres on lets the memory fetch several at once.
        if (i + prefetchAhead < spheres.size()) {
            __builtin_prefetch(&slots[hashOf(keyOf(spheres[i + prefetchAhead])) >> shift]);
        }
        key const k = keyOf(spheres[i]);
        std::uint64_t at = hashOf(k) >> shift;
        while (slots[at] != 0 && !(keyOf(spheres[slots[at] - 1]) == k)) {
            at = (at + 1) & mask;
        }
        if (slots[at] == 0) {
            slots[at] = i + 1;
            kept.push_back(i);
        }
    }
    return kept;
}
