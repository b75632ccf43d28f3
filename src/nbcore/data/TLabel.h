#pragma once
// Row labels: a name with a weight, and the list of labels of one data row.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nbcore/data/ValueArray.h"

namespace nimbrel {

// Longest label name the data-set file reads back as one word.
constexpr size_t LABEL_NAME_MAX = 1023;

// True when the name can be written to a data-set file as one word and read
// back unchanged, and a reply listing it as "{a, b}" can be read back too:
// non-empty, at most LABEL_NAME_MAX bytes, no control byte (below '!', DEL)
// and none of ", } [ ] / * = < >". "( ) {" and bytes from 0x80 up (UTF-8
// letters) are name bytes.
bool IsValidLabelName(std::string_view name);

// Throws TException("Invalid label name", "Bad Parameter", where) unless the
// name is valid. For readers and commands that take names from outside.
void CheckLabelName(std::string_view name, const char* where);

struct TLabel {
    double value = 0.0;
    std::string name;
};

// Most rows carry one label: it is held in the list itself, so such a list
// (and its copy into a data set) needs no memory of its own; the labels after
// it, and the index of a long list, live in a separate block.
class TLabelList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TLabel;
        using difference_type = std::ptrdiff_t;
        using pointer = const TLabel*;
        using reference = const TLabel&;

        Iterator() = default;
        Iterator(const TLabelList* list, int32_t i) : list_(list), i_(i) {}
        const TLabel& operator*() const { return list_->At(i_); }
        const TLabel* operator->() const { return &list_->At(i_); }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }

    private:
        const TLabelList* list_ = nullptr;
        int32_t i_ = 0;
    };

    TLabelList() = default;
    TLabelList(std::string_view name, double value);
    TLabelList(const TLabelList& other);
    TLabelList& operator=(const TLabelList& other);
    TLabelList(TLabelList&&) noexcept = default;
    TLabelList& operator=(TLabelList&&) noexcept = default;
    ~TLabelList();

    int32_t Count() const {
        if (first_.name.empty()) return 0;
        return rest_ ? static_cast<int32_t>(rest_->labels.size()) + 1 : 1;
    }
    bool Empty() const { return first_.name.empty(); }
    // i from 0 to Count() - 1; checked.
    const TLabel& Label(int32_t i) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Count()); }

    // Adds the value to the label of that exact (case-sensitive) name, or
    // appends a new label last. Refuses names the data-set file cannot hold
    // and weights that are not finite; a refused call changes nothing.
    void AppendLabel(std::string_view name, double value);

    // Index of the label with exactly this name, or -1. Constant time on
    // average: long lists keep an index of their names.
    int32_t Find(std::string_view name) const;

    void Clear() {
        first_ = TLabel{};
        rest_.reset();
    }

    friend bool operator==(const TLabelList& a, const TLabelList& b) {
        const int32_t n = a.Count();
        if (n != b.Count()) return false;
        for (int32_t i = 0; i < n; ++i)
            if (a.At(i).name != b.At(i).name || a.At(i).value != b.At(i).value) return false;
        return true;
    }

private:
    struct Rest {
        std::vector<TLabel> labels; // the labels after the first, in order
        // Positions in the list by name (open addressing, a power of two of
        // slots, -1 free), made only once the list is long enough that a
        // walk costs more.
        std::vector<int32_t> index;
    };

    const TLabel& At(int32_t i) const { return i == 0 ? first_ : rest_->labels[static_cast<size_t>(i - 1)]; }
    TLabel& At(int32_t i) { return i == 0 ? first_ : rest_->labels[static_cast<size_t>(i - 1)]; }
    void IndexLast();
    void AddToIndex(std::vector<int32_t>& index, int32_t position) const;

    TLabel first_; // an empty name: the list is empty (no label has one)
    std::unique_ptr<Rest> rest_;
};

// Storage for the label lists of a whole data set, one per row slot: a large
// array comes mapped from the system, as the set's values do, since touching
// fresh small pages one by one costs more than reading the labels.
using TLabelLists = std::vector<TLabelList, LargeAllocator<TLabelList>>;

} // namespace nimbrel
