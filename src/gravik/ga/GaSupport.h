#pragma once
// Helpers inside the library: the boundary that turns any exception into a
// result code (or "nothing" for operations that return an object), so that no
// exception leaves the library, and the draws the genetic formulas share.
#include <memory>
#include <new>
#include <stdexcept>

#include "gravik/ga/GaCodes.h"
#include "nbcore/base/Random.h"

namespace nimbrel::gaguard {

template <class F>
int Code(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return GA_NO_MEMORY;
    } catch (const std::length_error&) {
        return GA_NO_MEMORY;
    } catch (...) {
        return GA_INTERNAL;
    }
}

template <class F>
auto Ptr(F&& body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        return nullptr;
    }
}

// (int)(p x 1000) as the genetic formulas take it, safe for any p: values that
// cannot matter against a draw of 0..1000 are clamped, a NaN never succeeds.
inline int Per1000(float p) noexcept {
    float x = p * 1000.0f;
    if (!(x > -1.0f)) return -1;
    if (x > 1000.0f) return 1000;
    return static_cast<int>(x);
}

// rand() % n for n >= 1. One draw when n <= 32768, as the formulas are written;
// a larger n takes further draws so that every value can come up (a single
// 15-bit draw would never reach past 32767).
inline int64_t RandBelow(int64_t n) noexcept {
    if (n <= 32768) return Rand() % n;
    uint64_t r = static_cast<uint64_t>(Rand());
    uint64_t span = 32768;
    while (span < static_cast<uint64_t>(n)) {
        r = r * 32768 + static_cast<uint64_t>(Rand());
        span *= 32768;
    }
    return static_cast<int64_t>(r % static_cast<uint64_t>(n));
}

} // namespace nimbrel::gaguard
