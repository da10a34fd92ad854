// Kernels built twice, for AVX2 and for any x86-64, the better one picked
// when the program is loaded. Under ThreadSanitizer or AddressSanitizer that choice would run
// before the sanitizer is set up and end the program, so a sanitizer build
// takes the plain kernel.
#pragma once

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define ZELK_AVX2_CLONES
#else
#define ZELK_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
