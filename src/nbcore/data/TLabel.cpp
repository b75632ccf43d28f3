#include "nbcore/data/TLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>

#include "nbcore/base/TException.h"

#if defined(__unix__)
#include <sys/mman.h>
#define NIMBREL_MAP_LABELS 1
#endif

namespace nimbrel {

namespace {

// The bytes a label name may hold. The file reader treats everything outside
// '!'..'~' and the comma as a blank; "[ ] / * = < >" are its specials; braces
// and parentheses would end a name inside a reply's "{a, b}" list.
struct NameBytes {
    bool ok[256] = {};
    constexpr NameBytes() {
        for (int c = '!'; c <= '~'; ++c) ok[c] = true;
        for (unsigned char c : std::string_view(",[]{}()/*=<>")) ok[c] = false;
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

namespace {
// Below this a heap block is as cheap as a mapping.
constexpr size_t kMapMinBytes = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

size_t MappedLength(size_t n) {
    if (n > SIZE_MAX / sizeof(TLabelList)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(TLabelList);
    return bytes < kMapMinBytes ? 0 : (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

TLabelList* TLabelListAllocator::allocate(size_t n) {
#ifdef NIMBREL_MAP_LABELS
    if (const size_t length = MappedLength(n); length > 0) {
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(p, length, MADV_HUGEPAGE); // a hint only; failure is harmless
#endif
        return static_cast<TLabelList*>(p);
    }
#endif
    return std::allocator<TLabelList>().allocate(n);
}

void TLabelListAllocator::deallocate(TLabelList* p, size_t n) noexcept {
#ifdef NIMBREL_MAP_LABELS
    if (const size_t length = MappedLength(n); length > 0) {
        munmap(p, length);
        return;
    }
#endif
    std::allocator<TLabelList>().deallocate(p, n);
}

} // namespace nimbrel
