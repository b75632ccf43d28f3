#pragma once
// Library boundary: turns any exception of a body into a result code (or into
// "nothing" for operations that return an object), so no exception leaves the
// library.
#include <memory>
#include <new>
#include <stdexcept>

#include "gravik/ga/GaCodes.h"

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

} // namespace nimbrel::gaguard
