// Hot loops that only vectorise with wider instruction sets (stride-3 pixel
// loads need AVX2) get an AVX2 clone chosen at load time; other compilers
// and targets build the plain loop.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define MIRELL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MIRELL_VECTOR_CLONES
#endif
