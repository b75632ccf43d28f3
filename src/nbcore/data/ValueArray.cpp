#include "nbcore/data/ValueArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__unix__)
#include <sys/mman.h>
#define NIMBREL_MAP_VALUES 1
#endif

namespace nimbrel {

namespace {
constexpr size_t HUGE_PAGE = size_t{2} << 20;
// From this size on a block is mapped on whole huge pages. At most half of
// such a mapping goes unused.
constexpr size_t MAP_MIN_BYTES = HUGE_PAGE / 2;

constexpr size_t MappedLength(size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }
} // namespace

void* AllocateLarge(size_t bytes) {
    if (bytes == 0) return nullptr;
#ifdef NIMBREL_MAP_VALUES
    if (bytes >= MAP_MIN_BYTES) {
        if (bytes > SIZE_MAX - 2 * HUGE_PAGE) throw std::bad_alloc();
        // Map a huge page more than needed and keep the part that starts on a
        // huge-page boundary, so the system can back it with huge pages.
        const size_t length = MappedLength(bytes);
        void* p = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const auto base = reinterpret_cast<uintptr_t>(p);
        const uintptr_t start = (base + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        if (start > base) munmap(p, start - base);
        if (const uintptr_t tail = base + HUGE_PAGE - start; tail > 0)
            munmap(reinterpret_cast<void*>(start + length), tail);
#ifdef MADV_HUGEPAGE
        madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE); // a hint only; failure is harmless
#endif
        return reinterpret_cast<void*>(start);
    }
#endif
    void* p = std::calloc(bytes, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeLarge(void* p, size_t bytes) noexcept {
    if (!p) return;
#ifdef NIMBREL_MAP_VALUES
    if (bytes >= MAP_MIN_BYTES) {
        munmap(p, MappedLength(bytes));
        return;
    }
#endif
    std::free(p);
}

ValueArray::ValueArray(size_t count) {
    if (count == 0) return;
    if (count > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
    values_ = static_cast<double*>(AllocateLarge(count * sizeof(double)));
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

} // namespace nimbrel
