#include "nbcore/data/ValueArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__unix__)
#include <sys/mman.h>
#define NIMBREL_MAP_VALUES 1
#endif

namespace nimbrel {

namespace {
constexpr size_t HUGE_PAGE = size_t{2} << 20;
// From this size on an array is mapped on whole huge pages: one page fault
// per 2 MB instead of one per 4 KB, which dominates the cost of filling a
// fresh set. At most half of such a mapping goes unused.
constexpr size_t MAP_MIN_BYTES = HUGE_PAGE / 2;

#ifdef NIMBREL_MAP_VALUES
// Zeroed memory of `length` bytes (a multiple of HUGE_PAGE) that starts on a
// huge-page boundary, so the system can back it with huge pages.
void* MapAligned(size_t length) {
    void* p = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = (base + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (start > base) munmap(p, start - base);
    if (const uintptr_t tail = base + HUGE_PAGE - start; tail > 0)
        munmap(reinterpret_cast<void*>(start + length), tail);
    return reinterpret_cast<void*>(start);
}
#endif
} // namespace

ValueArray::ValueArray(size_t count) {
    if (count == 0) return;
    if (count > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
    const size_t bytes = count * sizeof(double);
#ifdef NIMBREL_MAP_VALUES
    if (bytes >= MAP_MIN_BYTES) {
        const size_t length = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        void* p = MapAligned(length);
#ifdef MADV_HUGEPAGE
        madvise(p, length, MADV_HUGEPAGE); // a hint only; failure is harmless
#endif
        values_ = static_cast<double*>(p);
        size_ = count;
        mapped_ = length;
        return;
    }
#endif
    values_ = static_cast<double*>(std::calloc(count, sizeof(double)));
    if (!values_) throw std::bad_alloc();
    size_ = count;
}

ValueArray::ValueArray(const ValueArray& other) : ValueArray(other.size_) {
    if (size_ > 0) std::memcpy(values_, other.values_, size_ * sizeof(double));
}

ValueArray& ValueArray::operator=(const ValueArray& other) {
    if (this != &other) {
        ValueArray copy(other);
        Swap(copy);
    }
    return *this;
}

ValueArray::~ValueArray() {
    if (!values_) return;
#ifdef NIMBREL_MAP_VALUES
    if (mapped_ > 0) {
        munmap(values_, mapped_);
        return;
    }
#endif
    std::free(values_);
}

} // namespace nimbrel
