// Prints whether this CPU has AVX and AVX2, asked as the program's dispatch
// asks: the emulated-CPU tests check that each model they run the program on
// is the kind of CPU they name.
#include <cstdio>

int main() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    std::printf("avx=%d avx2=%d\n", __builtin_cpu_supports("avx") != 0 ? 1 : 0,
                __builtin_cpu_supports("avx2") != 0 ? 1 : 0);
    return 0;
#else
    return 1;
#endif
}
