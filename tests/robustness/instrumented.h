#pragma once
// Whether this build runs under AddressSanitizer, whose shadow memory and
// quarantine make memory figures meaningless and valgrind impossible.
#if defined(__SANITIZE_ADDRESS__)
#define QUOLBRIN_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOLBRIN_TESTS_UNDER_ASAN 1
#endif
#endif

namespace robustness {
#ifdef QUOLBRIN_TESTS_UNDER_ASAN
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
}  // namespace robustness
