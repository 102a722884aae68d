// Opens the region of a unit compiled for AVX2, never FMA: each lane then
// rounds as the scalar code does. No include guard: each AVX2 unit includes
// it once, after every shared header and before its AVX2 lanes and the
// templates it instantiates for them, and closes it with avx2_end.h.
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
