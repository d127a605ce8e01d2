#pragma once
// Whether this build runs under AddressSanitizer: a move costs some thirty
// times as much there, so long sessions are cut down to stay within a minute
// a test.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif
