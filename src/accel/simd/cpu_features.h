#pragma once

// What the CPU running the program offers beyond the baseline it was built
// for.

// Whether the CPU and the operating system let the program use AVX2; false
// off x86.
bool cpuHasAvx2();
