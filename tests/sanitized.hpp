#pragma once
// Whether this build runs under AddressSanitizer, whose allocator ends the process on a failed
// allocation instead of throwing std::bad_alloc, and which cannot start under a small
// address-space limit.

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
