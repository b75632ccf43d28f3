#include "nbcore/data/TLabel.h"

#include <cmath>
#include <cstring>

#include "nbcore/base/TException.h"

namespace nimbrel {

bool IsValidLabelName(std::string_view name) {
    if (name.empty() || name.size() > LABEL_NAME_MAX) return false;
    for (unsigned char c : name) {
        // The file reader treats everything outside '!'..'~' and the comma as a blank.
        if (c < '!' || c > '~' || c == ',') return false;
        if (std::strchr("[]/*=<>", c) != nullptr) return false;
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

int32_t TLabelList::Find(std::string_view name) const {
    for (size_t i = 0; i < labels_.size(); ++i)
        if (labels_[i].name == name) return static_cast<int32_t>(i);
    return -1;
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
}

} // namespace nimbrel
