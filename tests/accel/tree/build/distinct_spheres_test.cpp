// The search for repeated spheres: the first of each group kept, whichever
// way it is found, and no choice of spheres making it slow. Its work is
// counted, not timed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "accel/tree/build/distinct_spheres.h"

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The first index of each group of spheres equal bit for bit, the plain way.
std::vector<unsigned> firstOfEachGroup(std::vector<sphere> const& spheres) {
    std::map<std::array<std::uint32_t, 4>, unsigned> first;
    std::vector<unsigned> kept;
    for (unsigned i = 0; i < spheres.size(); ++i) {
        sphere const& one = spheres[i];
        std::array<std::uint32_t, 4> const bits{bitsOf(one.center.x), bitsOf(one.center.y), bitsOf(one.center.z),
                                                bitsOf(one.radius)};
        if (first.emplace(bits, i).second) {
            kept.push_back(i);
        }
    }
    return kept;
}

// Spheres that look like any scene's, radius about 0.5 at z about 100 over
// a 64 x 64 image, chosen so that their hashes share their top `shared`
// bits: at each of 1024 centres the last bits of z and radius are varied
// until the hash starts so. Every search then starts in one window of the
// table, and without a bound each would read the whole run of full slots
// the ones before it made: n^2 / 2 slots in all.
std::vector<sphere> crowdingSpheres(unsigned count, int shared) {
    constexpr unsigned positions = 1024;
    std::uint32_t const z = bitsOf(100.0f);
    std::uint32_t const radius = bitsOf(0.5f);
    std::uint64_t const target = repeatHash({{1.0f, 1.0f, 100.0f}, 0.5f, 0}) >> (64 - shared);
    std::vector<sphere> spheres;
    spheres.reserve(count);
    for (unsigned p = 0; p < positions; ++p) {
        float const x = static_cast<float>(1 + 2 * (p % 32));
        float const y = static_cast<float>(1 + 2 * (p / 32));
        unsigned const here = count / positions + (p < count % positions ? 1 : 0);
        for (std::uint32_t t = 0, found = 0; found < here; ++t) {
            sphere const one{{x, y, floatOf(z + (t & 0xFFFu))}, floatOf(radius + (t >> 12u)), 0};
            if (repeatHash(one) >> (64 - shared) == target) {
                spheres.push_back(one);
                ++found;
            }
        }
    }
    return spheres;
}

std::vector<unsigned> allOf(std::size_t count) {
    std::vector<unsigned> all(count);
    for (unsigned i = 0; i < count; ++i) {
        all[i] = i;
    }
    return all;
}

double log2Of(std::size_t count) { return std::log2(static_cast<double>(count)); }

// The bound on a search's work: the table's budget and one run of full
// slots past it (the table is never full, so a run is shorter than the
// spheres), four radix passes, and the comparisons of introsort, within
// 2 n log2 n. A table without a budget would read n^2 / 2 slots.
void expectWithinNLogN(repeatWork const& work, std::size_t count) {
    EXPECT_LE(work.probes, probeBudget(count) + count);
    EXPECT_LE(work.moves, 4 * count);
    EXPECT_LE(static_cast<double>(work.comparisons), 2.0 * static_cast<double>(count) * log2Of(count));
}

// 100 000 spheres whose hashes share their top 8 bits, so that every search
// starts within 1024 of the table's 2^18 slots; and half of them with 50 000
// copies of three among them, groups of equal hash bits that the sort must
// order by key. Either way the table gives up and the sort finds the rest.
TEST(RepeatSearch, SpheresCrowdingTheTableAreFoundInNLogN) {
    constexpr unsigned count = 100000;
    std::vector<sphere> const crowding = crowdingSpheres(count, 8);
    ASSERT_EQ(crowding.size(), count);
    repeatWork work;
    EXPECT_EQ(distinctSpheres(crowding, work), allOf(count));
    EXPECT_GT(work.moves, 0u) << "the table kept on to the end";
    expectWithinNLogN(work, count);

    std::vector<sphere> copies(crowding.begin(), crowding.begin() + count / 2);
    std::mt19937 rng(3);
    for (unsigned i = 0; i < count / 2; ++i) {
        copies.push_back(crowding[rng() % 3]);
    }
    std::shuffle(copies.begin(), copies.end(), rng);
    EXPECT_EQ(distinctSpheres(copies, work), firstOfEachGroup(copies));
    EXPECT_GT(work.moves, 0u) << "the table kept on to the end";
    EXPECT_GT(work.comparisons, static_cast<std::size_t>(count / 2));
    expectWithinNLogN(work, count);
}

sphere randomSphere(std::mt19937& rng) {
    std::uniform_real_distribution<float> place(-100.0f, 100.0f);
    std::uniform_real_distribution<float> size(-5.0f, 5.0f);
    return {{place(rng), place(rng), place(rng)}, size(rng), 0};
}

// Spheres of a scene: random ones, on a grid, one repeated over and over.
// The table answers them all, reading about 1.3 slots a sphere and never
// more than 2.
TEST(RepeatSearch, OrdinarySpheresStayInTheTable) {
    std::mt19937 rng(7);
    std::vector<sphere> random;
    for (int i = 0; i < 100000; ++i) {
        random.push_back(randomSphere(rng));
    }
    std::vector<sphere> grid;
    for (int i = 0; i < 100000; ++i) {
        grid.push_back(
            {{static_cast<float>(i % 50), static_cast<float>(i / 50 % 40), static_cast<float>(i / 2000)}, 0.5f, 0});
    }
    std::vector<sphere> const same(100000, sphere{{3.0f, 4.0f, 5.0f}, 1.0f, 0});
    std::vector<sphere> const* const cases[] = {&random, &grid, &same};
    for (std::vector<sphere> const* spheres : cases) {
        repeatWork work;
        EXPECT_EQ(distinctSpheres(*spheres, work), firstOfEachGroup(*spheres));
        EXPECT_EQ(work.moves + work.comparisons, 0u);
        EXPECT_LE(work.probes, 2 * spheres->size());
    }
}

// Repeats among spheres that crowd the table, and among ones that do not:
// the sort and the table keep the same sphere of each group, the first. A
// radius or zero of the other sign is another sphere, and the material
// plays no part.
TEST(RepeatSearch, BothWaysKeepTheFirstOfEachGroup) {
    std::mt19937 rng(11);
    std::vector<sphere> const crowding = crowdingSpheres(3000, 10);
    std::vector<sphere> plain;
    for (int i = 0; i < 3000; ++i) {
        plain.push_back(randomSphere(rng));
    }
    std::vector<sphere> const* const bases[] = {&crowding, &plain};
    for (std::vector<sphere> const* base : bases) {
        std::vector<sphere> spheres = *base;
        for (int i = 0; i < 2000; ++i) {
            sphere copy = spheres[rng() % spheres.size()];
            copy.materialIndex = static_cast<int>(rng() % 4);
            int const kind = static_cast<int>(rng() % 4);
            if (kind == 1) {
                copy.radius = -copy.radius;
            } else if (kind == 2) {
                copy.center.y = rng() % 2 == 0 ? 0.0f : -0.0f;
            }
            spheres.insert(spheres.begin() + static_cast<std::ptrdiff_t>(rng() % (spheres.size() + 1)), copy);
        }
        repeatWork work;
        std::vector<unsigned> const kept = distinctSpheres(spheres, work);
        EXPECT_EQ(kept, firstOfEachGroup(spheres));
        EXPECT_LT(kept.size(), spheres.size());
        EXPECT_EQ(work.moves > 0, base == &crowding);
    }
}

}  // namespace
