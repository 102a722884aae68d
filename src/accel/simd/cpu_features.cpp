#include "accel/simd/cpu_features.h"

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    // The check also asks whether the system saves the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}
