#pragma once

#include <cstdio>
#include <cstdlib>

// MERIVO_ASSERT(condition): a precondition or invariant the code relies on. Checked in
// Debug and sanitizer builds (MERIVO_ASSERTIONS), where a false one stops the program with
// the condition and its place; elsewhere the condition is compiled but never evaluated.
#ifdef MERIVO_ASSERTIONS
#define MERIVO_ASSERT(condition) \
  ((condition) ? void(0) : ::merivo::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define MERIVO_ASSERT(condition) ((void)sizeof(!(condition)))
#endif

namespace merivo {

[[noreturn]] inline void AssertionFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "merivo: assertion failed: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

}  // namespace merivo
