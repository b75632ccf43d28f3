#pragma once
// Large arrays of a data set. Blocks of a megabyte and more are mapped
// straight from the system on huge-page boundaries, whose fresh pages are
// already zero and may be huge pages: a big set is touched once, when its
// rows are written, at one page fault per 2 MB. First touches of small pages
// dominate the cost of making big sets otherwise.
#include <cstddef>
#include <new>
#include <utility>

namespace nimbrel {

// Zeroed memory of that many bytes (none for 0); throws std::bad_alloc.
void* AllocateLarge(size_t bytes);
// Frees what AllocateLarge gave for the same number of bytes.
void FreeLarge(void* p, size_t bytes) noexcept;

// Allocator of standard containers for arrays that may be large.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

// A fixed-size array of doubles that starts as zeros.
class ValueArray {
public:
    ValueArray() = default;
    explicit ValueArray(size_t count); // zeros; throws std::bad_alloc
    ValueArray(const ValueArray& other);
    ValueArray& operator=(const ValueArray& other);
    ValueArray(ValueArray&& other) noexcept { Swap(other); }
    ValueArray& operator=(ValueArray&& other) noexcept {
        ValueArray gone(std::move(other));
        Swap(gone);
        return *this;
    }
    ~ValueArray() { FreeLarge(values_, size_ * sizeof(double)); }

    size_t size() const { return size_; }
    double* data() { return values_; }
    const double* data() const { return values_; }

private:
    void Swap(ValueArray& other) noexcept {
        std::swap(values_, other.values_);
        std::swap(size_, other.size_);
    }

    double* values_ = nullptr;
    size_t size_ = 0;
};

} // namespace nimbrel
