#pragma once
// What every fuzz target asserts: a broken property prints what broke and
// aborts, which libFuzzer reports as a crash and keeps the input for.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                                         \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "\n%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      __VA_OPT__(std::fprintf(stderr, __VA_ARGS__); std::fputc('\n', stderr);)             \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
