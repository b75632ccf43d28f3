#pragma once
// A fixed-size array of doubles that starts as zeros. Arrays of a megabyte
// and more are mapped straight from the system on huge-page boundaries, whose
// fresh pages are already zero and may be huge pages, so a big data set is
// touched once, when its rows are written, at one page fault per 2 MB; first
// touches of small pages dominate the cost of making big sets otherwise.
#include <cstddef>
#include <utility>

namespace nimbrel {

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
    ~ValueArray();

    size_t size() const { return size_; }
    double* data() { return values_; }
    const double* data() const { return values_; }

private:
    void Swap(ValueArray& other) noexcept {
        std::swap(values_, other.values_);
        std::swap(size_, other.size_);
        std::swap(mapped_, other.mapped_);
    }

    double* values_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0; // bytes mapped, or 0 when from the heap
};

} // namespace nimbrel
