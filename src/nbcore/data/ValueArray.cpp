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
// Below this a heap block is as cheap as a mapping.
constexpr size_t MAP_MIN_BYTES = size_t{4} << 20;
constexpr size_t HUGE_PAGE = size_t{2} << 20;
} // namespace

ValueArray::ValueArray(size_t count) {
    if (count == 0) return;
    if (count > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
    const size_t bytes = count * sizeof(double);
#ifdef NIMBREL_MAP_VALUES
    if (bytes >= MAP_MIN_BYTES) {
        const size_t length = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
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
