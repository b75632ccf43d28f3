#include "nbcore/data/TLabel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "nbcore/base/TException.h"

namespace nimbrel {

bool IsValidLabelName(std::string_view name) {
    if (name.empty() || name.size() > LABEL_NAME_MAX) return false;
    for (unsigned char c : name) {
        // The file reader treats everything outside '!'..'~' and the comma as a blank.
        if (c < '!' || c > '~' || c == ',') return false;
        // Brackets and braces would also end a name inside a reply's "{a, b}" list.
        if (std::strchr("[]{}()/*=<>", c) != nullptr) return false;
    }
    return true;
}

void CheckLabelName(std::string_view name, const char* where) {
    if (!IsValidLabelName(name)) throw TException("Invalid label name", "Bad Parameter", where, nullptr);
}

TLabelList::TLabelList(std::string_view name, double value) { AppendLabel(name, value); }

const TLabel& TLabelList::Label(int32_t i) const {
    if (i < 0 || i >= Count()) throw TException("Invalid label index", "Bad Parameter", "TLabelList::Label", nullptr);
    return labels_[static_cast<size_t>(i)];
}

namespace {

// Lists up to this long are searched by a walk; longer ones through the index.
constexpr size_t kWalkedLabels = 16;

size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

} // namespace

int32_t TLabelList::Find(std::string_view name) const {
    if (index_.empty()) {
        for (size_t i = 0; i < labels_.size(); ++i)
            if (labels_[i].name == name) return static_cast<int32_t>(i);
        return -1;
    }
    const size_t mask = index_.size() - 1;
    for (size_t s = HashOf(name) & mask;; s = (s + 1) & mask) {
        const int32_t at = index_[s];
        if (at < 0) return -1;
        if (labels_[static_cast<size_t>(at)].name == name) return at;
    }
}

void TLabelList::AddToIndex(std::vector<int32_t>& index, int32_t position) const {
    const size_t mask = index.size() - 1;
    size_t s = HashOf(labels_[static_cast<size_t>(position)].name) & mask;
    while (index[s] >= 0) s = (s + 1) & mask;
    index[s] = position;
}

void TLabelList::IndexLast() {
    const auto last = static_cast<int32_t>(labels_.size() - 1);
    // At most half the slots in use keeps the probes short.
    if (labels_.size() * 2 <= index_.size()) {
        AddToIndex(index_, last);
    } else if (labels_.size() > kWalkedLabels) {
        std::vector<int32_t> bigger(std::max<size_t>(64, index_.size() * 2), -1);
        for (int32_t i = 0; i <= last; ++i) AddToIndex(bigger, i);
        index_.swap(bigger);
    }
}

void TLabelList::AppendLabel(std::string_view name, double value) {
    CheckLabelName(name, "TLabelList::AppendLabel");
    // A weight that is not finite could not be written to a file and read back.
    if (!std::isfinite(value))
        throw TException("Invalid label weight", "Bad Parameter", "TLabelList::AppendLabel", nullptr);
    int32_t found = Find(name);
    if (found >= 0) {
        double sum = labels_[static_cast<size_t>(found)].value + value;
        if (!std::isfinite(sum))
            throw TException("Invalid label weight", "Bad Parameter", "TLabelList::AppendLabel", nullptr);
        labels_[static_cast<size_t>(found)].value = sum;
        return;
    }
    if (labels_.size() >= static_cast<size_t>(INT32_MAX))
        throw TException("Too many labels", "Bad Parameter", "TLabelList::AppendLabel", nullptr);
    labels_.push_back(TLabel{value, std::string(name)});
    try {
        IndexLast();
    } catch (...) {
        labels_.pop_back(); // out of memory for the index: the list stays as it was
        throw;
    }
}

} // namespace nimbrel
