#pragma once
// Row labels: a name with a weight, and the list of labels of one data row.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Longest label name the data-set file reads back as one word.
constexpr size_t LABEL_NAME_MAX = 1023;

// True when the name can be written to a data-set file as one word and read
// back unchanged, and a reply listing it as "{a, b}" can be read back too:
// non-empty, at most LABEL_NAME_MAX bytes, printable ASCII only, and none of
// the separators and specials ", [ ] { } ( ) / * = < >".
bool IsValidLabelName(std::string_view name);

// Throws TException("Invalid label name", "Bad Parameter", where) unless the
// name is valid. For readers and commands that take names from outside.
void CheckLabelName(std::string_view name, const char* where);

struct TLabel {
    double value = 0.0;
    std::string name;
};

class TLabelList {
public:
    TLabelList() = default;
    TLabelList(std::string_view name, double value);

    int32_t Count() const { return static_cast<int32_t>(labels_.size()); }
    bool Empty() const { return labels_.empty(); }
    // i from 0 to Count() - 1; checked.
    const TLabel& Label(int32_t i) const;
    const std::vector<TLabel>& Labels() const { return labels_; }
    auto begin() const { return labels_.begin(); }
    auto end() const { return labels_.end(); }

    // Adds the value to the label of that exact (case-sensitive) name, or
    // appends a new label last. Refuses names the data-set file cannot hold
    // and weights that are not finite; a refused call changes nothing.
    void AppendLabel(std::string_view name, double value);

    // Index of the label with exactly this name, or -1. Constant time on
    // average: long lists keep an index of their names.
    int32_t Find(std::string_view name) const;

    void Clear() {
        labels_.clear();
        index_.clear();
    }

    friend bool operator==(const TLabelList& a, const TLabelList& b) {
        if (a.labels_.size() != b.labels_.size()) return false;
        for (size_t i = 0; i < a.labels_.size(); ++i)
            if (a.labels_[i].name != b.labels_[i].name || a.labels_[i].value != b.labels_[i].value)
                return false;
        return true;
    }

private:
    void IndexLast();
    void AddToIndex(std::vector<int32_t>& index, int32_t position) const;

    std::vector<TLabel> labels_;
    // Positions into labels_ by name (open addressing, a power of two of
    // slots, -1 free), made only once the list is long enough that a walk
    // costs more; the many short lists of a data set carry none.
    std::vector<int32_t> index_;
};

} // namespace nimbrel
