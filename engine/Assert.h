#pragma once
// Invariant checks that cost nothing in a release build. On when JUNQI_ASSERTS
// is defined (the Debug and sanitized configurations); a failed check names
// the file, the line and the condition on stderr and aborts, so a broken
// invariant stops the run where it broke instead of turning into a wrong
// position many moves later. Only the standard library: the rule core uses it.
#include <cstdio>
#include <cstdlib>

namespace engine::detail {

[[noreturn]] inline void AssertFailed(const char* condition, const char* message, const char* file,
                                      int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s%s%s\n", file, line, condition,
                 message[0] != '\0' ? " - " : "", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail

#if defined(JUNQI_ASSERTS)
#define JUNQI_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)  \
                 : ::engine::detail::AssertFailed(#condition, (message), __FILE__, __LINE__))
#define JUNQI_ASSERTS_ON 1
#else
#define JUNQI_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#define JUNQI_ASSERTS_ON 0
#endif
