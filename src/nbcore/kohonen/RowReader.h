#pragma once
// Reads the rows a data set holds, oldest first, by age rather than through
// the cursor, so each row is read exactly once and the cursor stays where it
// is. An input selection applies as in a cursor read.
#include <cstdint>
#include <vector>

#include "nbcore/data/Data.h"

namespace nimbrel {

class TRowReader {
public:
    explicit TRowReader(const Data& data) : data_(data) {
        int32_t n = 0;
        if (data.HasInputSelection()) data.GetInputSelection(n, sel_);
        buf_.resize(sel_.size());
    }

    int32_t Rows() const { return data_.RowsHeld(); }
    int32_t InputCount() const { return data_.ReadInputCount(); }

    // The row's input values, valid until the next call; no copy without a selection.
    const double* Inputs(int32_t age) {
        const double* row = data_.InputsOf(data_.SlotOfAge(age));
        if (sel_.empty()) return row;
        for (size_t i = 0; i < sel_.size(); ++i) buf_[i] = row[sel_[i]];
        return buf_.data();
    }
    // The row's own label list, or null in a set without labels.
    const TLabelList* Labels(int32_t age) const { return data_.LabelsOf(data_.SlotOfAge(age)); }

private:
    const Data& data_;
    std::vector<int32_t> sel_;
    std::vector<double> buf_;
};

} // namespace nimbrel
