#include "accel/tree/build/distinct_spheres.h"

#include <algorithm>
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

// A sphere's index beside the low 32 bits of its hash, below those that pick
// a slot: spheres chosen to crowd the slots leave them as scattered as any
// others'.
struct tagged {
    std::uint32_t bits;
    unsigned index;
};

constexpr unsigned radixBits = 8;
constexpr unsigned radixPasses = 32 / radixBits;

// The spheres ordered by those bits, by index where they are equal: a radix
// sort, least significant digit first, whose passes keep the order of equal
// digits.
std::vector<tagged> byHashBits(std::vector<sphere> const& spheres, repeatWork& work) {
    std::vector<tagged> order(spheres.size());
    for (unsigned i = 0; i < spheres.size(); ++i) {
        order[i] = {static_cast<std::uint32_t>(repeatHash(spheres[i])), i};
    }
    std::vector<tagged> spare(spheres.size());
    for (unsigned pass = 0; pass < radixPasses; ++pass) {
        unsigned const by = pass * radixBits;
        std::size_t next[(1u << radixBits) + 1] = {};
        for (tagged const& t : order) {
            ++next[(t.bits >> by & ((1u << radixBits) - 1)) + 1];
        }
        for (std::size_t d = 1; d <= (1u << radixBits); ++d) {
            next[d] += next[d - 1];
        }
        for (tagged const& t : order) {
            spare[next[t.bits >> by & ((1u << radixBits) - 1)]++] = t;
        }
        order.swap(spare);
        work.moves += order.size();
    }
    return order;
}

bool before(key const& a, unsigned ia, key const& b, unsigned ib) {
    if (a.high != b.high) {
        return a.high < b.high;
    }
    if (a.low != b.low) {
        return a.low < b.low;
    }
    return ia < ib;
}

// The same answer by sorting: spheres equal bit for bit have equal hashes,
// so each group of repeats lies in one run of equal hash bits, which is
// sorted by key where it holds more than one sphere. Spheres whose bits
// differ share a run about as often as scattered hashes meet, so the sorts
// are short, and even one run of every sphere takes n log n.
std::vector<unsigned> sortedDistinct(std::vector<sphere> const& spheres, repeatWork& work) {
    std::vector<tagged> order = byHashBits(spheres, work);
    std::vector<unsigned char> first(spheres.size(), 0);
    std::size_t comparisons = 0;
    auto const byKey = [&](tagged const& a, tagged const& b) {
        ++comparisons;
        return before(keyOf(spheres[a.index]), a.index, keyOf(spheres[b.index]), b.index);
    };
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from + 1;
        while (to < order.size() && order[to].bits == order[from].bits) {
            ++to;
        }
        if (to - from > 1) {
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(from),
                      order.begin() + static_cast<std::ptrdiff_t>(to), byKey);
        }
        for (std::size_t k = from; k < to; ++k) {
            if (k == from || !(keyOf(spheres[order[k].index]) == keyOf(spheres[order[k - 1].index]))) {
                first[order[k].index] = 1;
            }
        }
        from = to;
    }
    work.comparisons = comparisons;
    std::vector<unsigned> kept;
    kept.reserve(spheres.size());
    for (unsigned i = 0; i < spheres.size(); ++i) {
        if (first[i] != 0) {
            kept.push_back(i);
        }
    }
    return kept;
}

// The table's answer, or false once it has read more than its budget.
bool hashedDistinct(std::vector<sphere> const& spheres, repeatWork& work, std::vector<unsigned>& kept) {
    // Open addressing at most half full; a slot holds a kept sphere's index
    // plus one, 0 when free. Spheres go in by index, so the first of a group
    // of repeats is the one found there. A search reads a run of full slots
    // and the one after it, at most one slot more than the spheres, so the
    // budget is overrun by no more than that.
    unsigned shift = 63;
    while ((std::uint64_t{1} << (64u - shift)) < 2 * spheres.size()) {
        --shift;
    }
    std::uint64_t const mask = (std::uint64_t{1} << (64u - shift)) - 1;
    std::vector<unsigned> slots(mask + 1, 0u);
    kept.reserve(spheres.size());
    std::size_t const budget = probeBudget(spheres.size());
    std::size_t probes = 0;
    for (unsigned i = 0; i < spheres.size(); ++i) {
        // The slots are reached at random: asking early for the one needed a
        // few spheres on lets the memory fetch several at once.
        if (i + prefetchAhead < spheres.size()) {
            __builtin_prefetch(&slots[repeatHash(spheres[i + prefetchAhead]) >> shift]);
        }
        key const k = keyOf(spheres[i]);
        std::uint64_t const start = hashOf(k) >> shift;
        std::uint64_t at = start;
        while (slots[at] != 0 && !(keyOf(spheres[slots[at] - 1]) == k)) {
            at = (at + 1) & mask;
        }
        if (slots[at] == 0) {
            slots[at] = i + 1;
            kept.push_back(i);
        }
        probes += ((at - start) & mask) + 1;
        if (probes > budget) {
            work.probes = probes;
            return false;
        }
    }
    work.probes = probes;
    return true;
}

}  // namespace

std::uint64_t repeatHash(sphere const& one) { return hashOf(keyOf(one)); }

std::vector<unsigned> distinctSpheres(std::vector<sphere> const& spheres, repeatWork& work) {
    work = {};
    std::vector<unsigned> kept;
    if (hashedDistinct(spheres, work, kept)) {
        return kept;
    }
    kept = {};
    return sortedDistinct(spheres, work);
}
