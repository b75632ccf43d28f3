/*
 * Grades a number against fuzzy functions, and keeps those functions by position in a variable's
 * set and the sets by position in a list. Fuzzify turns one x into a vector of degrees by asking
 * the function in each slot in turn. The constructors create empty slots that SetMF and SetMFSet
 * fill later, so a set must be full before it is fuzzified, while lookups and copies accept gaps.
 * Both containers own their elements, and copying one clones everything below it.
 */
#include "nbcore/rules/MembershipFunctions.h"

#include "nbcore/base/Ranges.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

// The comparisons below are exact and in this order; with them no branch can
// divide by zero, whatever the order of the bounds and the centre.

double TTriangularMF::GetMembership(double x) const {
    const double l = GetLeftBound(), r = GetRightBound(), c = centre_;
    if (x < l || x > r) return 0.0;
    // The centre is tested before either slope, so a side of zero width never reaches its
    // division. With l = c = 0 and r = 4, x = 0 gives 1 here and x = 3 gives 1 - 3/4 = 0.25 below.
    if (x == c) return 1.0;
    if (x > c) return 1.0 - DifferenceRatio(x, c, r, c);
    return 1.0 - DifferenceRatio(c, x, c, l);
}

double TRectangularMF::GetMembership(double x) const {
    return (GetLeftBound() <= x && x <= GetRightBound()) ? 1.0 : 0.0;
}

double TLShoulderTriangularMF::GetMembership(double x) const {
    const double c = GetCentre();
    // The bound is tested before the centre and wins if they are out of order: with right_ = 2 and
    // a centre of 5, x = 3 gives 0 although it lies below the centre.
    if (x > right_) return 0.0;
    if (x <= c) return 1.0;
    return 1.0 - DifferenceRatio(x, c, right_, c);
}

double TRShoulderTriangularMF::GetMembership(double x) const {
    const double c = GetCentre();
    if (x < left_) return 0.0;
    if (x >= c) return 1.0;
    return 1.0 - DifferenceRatio(c, x, c, left_);
}

double TSingletonMF::GetMembership(double x) const { return x == GetCentre() ? 1.0 : 0.0; }

// ---- TBasicMFSet --------------------------------------------------------------

TBasicMFSet::TBasicMFSet(std::string type, std::string name, int32_t count, double lowerBound, double upperBound)
    : name_(std::move(name)), type_(std::move(type)), lower_(lowerBound), upper_(upperBound) {
    // Tested before the cast below, which would turn -1 into a huge size.
    if (count < 0) throw TException("Bad MF Number", "Invalid Parameter", "TBasicMFSet::TBasicMFSet", nullptr);
    functions_.resize(static_cast<size_t>(count));
}

TBasicMFSet::TBasicMFSet(const TBasicMFSet& other)
    : name_(other.name_), type_(other.type_), lower_(other.lower_), upper_(other.upper_) {
    functions_.reserve(other.functions_.size());
    // Clone keeps the concrete class of each function. An empty slot is copied as an empty slot,
    // so the later functions keep the positions by which atoms address them.
    for (const auto& f : other.functions_) functions_.push_back(f ? f->Clone() : nullptr);
}

TBasicMFSet& TBasicMFSet::operator=(const TBasicMFSet& other) {
    // The temporary selects the move assignment, so this does not call itself. If cloning throws,
    // this set is still unchanged.
    if (this != &other) *this = TBasicMFSet(other);
    return *this;
}

TBasicMF* TBasicMFSet::GetMF(int32_t j) {
    if (j < 0 || j >= Count()) throw TException("Bad MF Number", "Invalid Parameter", "TBasicMFSet::GetMF", nullptr);
    return functions_[static_cast<size_t>(j)].get();
}

const TBasicMF* TBasicMFSet::GetMF(int32_t j) const { return const_cast<TBasicMFSet*>(this)->GetMF(j); }

void TBasicMFSet::SetMF(int32_t j, std::unique_ptr<TBasicMF> function) {
    if (j < 0 || j >= Count()) throw TException("Bad MF Number", "Invalid Parameter", "TBasicMFSet::SetMF", nullptr);
    functions_[static_cast<size_t>(j)] = std::move(function);
}

int32_t TBasicMFSet::FindMF(std::string_view name) const {
    for (size_t j = 0; j < functions_.size(); ++j) {
        const auto& f = functions_[j];
        // Unnamed functions are skipped, so a search for an empty name gives -1 and not the first
        // unnamed function.
        if (f && !f->GetName().empty() && EqualsNoCase(f->GetName(), name)) return static_cast<int32_t>(j);
    }
    return -1;
}

std::vector<double> TBasicMFSet::Fuzzify(double x) const {
    std::vector<double> out(functions_.size());
    for (size_t j = 0; j < functions_.size(); ++j) {
        // Result j belongs to function j, so a gap cannot simply be left out.
        if (!functions_[j]) throw TException("Empty MF slot", "Invalid Parameter", "TBasicMFSet::Fuzzify", nullptr);
        out[j] = functions_[j]->GetMembership(x);
    }
    return out;
}

// ---- TMFSetList -----------------------------------------------------------------

TMFSetList::TMFSetList(int32_t count, std::string name) : name_(std::move(name)) {
    if (count < 0) throw TException("Invalid MF set number", "Bad Parameter", "TMFSetList::TMFSetList", nullptr);
    sets_.resize(static_cast<size_t>(count));
}

TMFSetList::TMFSetList(const TMFSetList& other) : name_(other.name_) {
    sets_.reserve(other.sets_.size());
    for (const auto& s : other.sets_) sets_.push_back(s ? std::make_unique<TBasicMFSet>(*s) : nullptr);
}

TMFSetList& TMFSetList::operator=(const TMFSetList& other) {
    if (this != &other) *this = TMFSetList(other);
    return *this;
}

TBasicMFSet* TMFSetList::GetMFSet(int32_t i) {
    if (i < 0 || i >= Count()) throw TException("Invalid MF set number", "Bad Parameter", "TMFSetList::GetMFSet", nullptr);
    return sets_[static_cast<size_t>(i)].get();
}

const TBasicMFSet* TMFSetList::GetMFSet(int32_t i) const { return const_cast<TMFSetList*>(this)->GetMFSet(i); }

void TMFSetList::SetMFSet(int32_t i, std::unique_ptr<TBasicMFSet> set) {
    if (i < 0 || i >= Count()) throw TException("Invalid MF set number", "Bad Parameter", "TMFSetList::SetMFSet", nullptr);
    sets_[static_cast<size_t>(i)] = std::move(set);
}

int32_t TMFSetList::FindMFSet(std::string_view name) const {
    for (size_t i = 0; i < sets_.size(); ++i) {
        const auto& s = sets_[i];
        if (s && !s->GetName().empty() && EqualsNoCase(s->GetName(), name)) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace nimbrel
