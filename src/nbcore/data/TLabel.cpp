#include "nbcore/data/TLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>

#include "nbcore/base/TException.h"


namespace nimbrel {

namespace {

// The bytes a label name may hold. The file reader treats control bytes and
// the comma as blanks and "[ ] / * = < >" as its specials; a reply lists
// names as "{a, b}", read up to the first "}" and split at commas. Every
// other byte, "( ) {" and bytes from 0x80 up included, belongs to the name.
struct NameBytes {
    bool ok[256] = {};
    constexpr NameBytes() {
        for (int c = '!'; c < 256; ++c) ok[c] = c != 0x7f;
        for (unsigned char c : std::string_view(",}[]/*=<>")) ok[c] = false;
    }
};
constexpr NameBytes kNameBytes;

} // namespace

bool IsValidLabelName(std::string_view name) {
    if (name.empty() || name.size() > LABEL_NAME_MAX) return false;
    for (unsigned char c : name)
        if (!kNameBytes.ok[c]) return false;
    return true;
}

void CheckLabelName(std::string_view name, const char* where) {
    if (!IsValidLabelName(name)) throw TException("Invalid label name", "Bad Parameter", where, nullptr);
}

TLabelList::TLabelList(std::string_view name, double value) { AppendLabel(name, value); }

TLabelList::TLabelList(const TLabelList& other)
    : first_(other.first_), rest_(other.rest_ ? std::make_unique<Rest>(*other.rest_) : nullptr) {}

TLabelList& TLabelList::operator=(const TLabelList& other) {
    if (this == &other) return *this;
    if (!other.rest_) {
        // The common list of one label: its name is copied into the room this one has.
        first_ = other.first_;
        rest_.reset();
        return *this;
    }
    TLabelList copy(other);
    *this = std::move(copy);
    return *this;
}

TLabelList::~TLabelList() = default;

const TLabel& TLabelList::Label(int32_t i) const {
    if (i < 0 || i >= Count()) throw TException("Invalid label index", "Bad Parameter", "TLabelList::Label", nullptr);
    return At(i);
}

namespace {

// Lists up to this long are searched by a walk; longer ones through the index.
constexpr int32_t kWalkedLabels = 16;

size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

} // namespace

int32_t TLabelList::Find(std::string_view name) const {
    if (!rest_ || rest_->index.empty()) {
        const int32_t n = Count();
        for (int32_t i = 0; i < n; ++i)
            if (At(i).name == name) return i;
        return -1;
    }
    const std::vector<int32_t>& index = rest_->index;
    const size_t mask = index.size() - 1;
    for (size_t s = HashOf(name) & mask;; s = (s + 1) & mask) {
        const int32_t at = index[s];
        if (at < 0) return -1;
        if (At(at).name == name) return at;
    }
}

void TLabelList::AddToIndex(std::vector<int32_t>& index, int32_t position) const {
    const size_t mask = index.size() - 1;
    size_t s = HashOf(At(position).name) & mask;
    while (index[s] >= 0) s = (s + 1) & mask;
    index[s] = position;
}

void TLabelList::IndexLast() {
    std::vector<int32_t>& index = rest_->index;
    const int32_t n = Count();
    // At most half the slots in use keeps the probes short.
    if (size_t(n) * 2 <= index.size()) {
        AddToIndex(index, n - 1);
    } else if (n > kWalkedLabels) {
        std::vector<int32_t> bigger(std::max<size_t>(64, index.size() * 2), -1);
        for (int32_t i = 0; i < n; ++i) AddToIndex(bigger, i);
        index.swap(bigger);
    }
}

void TLabelList::AppendLabel(std::string_view name, double value) {
    CheckLabelName(name, "TLabelList::AppendLabel");
    // A weight that is not finite could not be written to a file and read back.
    if (!std::isfinite(value))
        throw TException("Invalid label weight", "Bad Parameter", "TLabelList::AppendLabel", nullptr);
    const int32_t found = Find(name);
    if (found >= 0) {
        TLabel& label = At(found);
        const double sum = label.value + value;
        if (!std::isfinite(sum))
            throw TException("Invalid label weight", "Bad Parameter", "TLabelList::AppendLabel", nullptr);
        label.value = sum;
        return;
    }
    if (Empty()) {
        first_ = TLabel{value, std::string(name)};
        return;
    }
    if (Count() == INT32_MAX)
        throw TException("Too many labels", "Bad Parameter", "TLabelList::AppendLabel", nullptr);
    if (!rest_) rest_ = std::make_unique<Rest>();
    rest_->labels.push_back(TLabel{value, std::string(name)});
    try {
        IndexLast();
    } catch (...) {
        rest_->labels.pop_back(); // out of memory for the index: the list stays as it was
        throw;
    }
}

} // namespace nimbrel
