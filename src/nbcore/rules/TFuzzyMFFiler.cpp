/*
 * Writes membership-function lists as nested tagged blocks and reads them back. Saving validates
 * everything before the first write, so a refused list leaves nothing on the stream. Loading
 * descends through the same levels of list, set and function, passing each block's name to the
 * reads inside it, and its reads must follow the order in which the items are written. On both
 * sides names are unique without regard to case, variables within the list and functions within
 * their set.
 */
#include "nbcore/rules/TFuzzyMFFiler.h"

#include <cmath>
#include <ostream>
#include <unordered_set>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/rules/FileWord.h"

namespace nimbrel {

namespace {

constexpr const char* kLoadWhere = "TFuzzyMFFIler::LoadMFlist";
constexpr const char* kSaveWhere = "TFuzzyMFFiler::SaveMFList";
constexpr int kDecimals = 7;

// Because neither helper returns, a check can end in one and the code after it may rely on the
// condition, as CheckMFSet does when it dereferences f after refusing null.
[[noreturn]] void Refuse(const std::string& detail) { throw TException(detail, "Bad Rule Set", kSaveWhere, nullptr); }
[[noreturn]] void BadData(const std::string& detail) { throw TException(detail, "Bad File Data", kLoadWhere, nullptr); }

void CheckName(const std::string& name, const char* what) {
    if (name.empty()) Refuse(std::string(what) + " has no name");
    if (!IsFileWord(name)) Refuse(std::string(what) + " name is not one word: " + name);
}

void CheckFinite(double v) {
    if (!std::isfinite(v)) Refuse("Value is not a finite number");
}

// Names compare without regard to case, as atoms look them up.
std::string NameKey(std::string_view name) {
    // Only a to z are folded, so the key does not depend on the locale: Low, low and LOW all
    // become LOW, and other bytes stay as they are.
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// The choice is made on the concrete class, not on the type word. A new function class needs a
// branch here, in WriteParameters and in LoadFunction; without one here, saving refuses it.
void CheckFunction(const TBasicMF& f) {
    CheckName(f.GetName(), "MF");
    if (auto* t = dynamic_cast<const TTriangularMF*>(&f)) {
        CheckFinite(t->GetLeftBound());
        CheckFinite(t->GetCentre());
        CheckFinite(t->GetRightBound());
    } else if (auto* r = dynamic_cast<const TRectangularMF*>(&f)) {
        CheckFinite(r->GetLeftBound());
        CheckFinite(r->GetRightBound());
    } else if (auto* l = dynamic_cast<const TLShoulderTriangularMF*>(&f)) {
        CheckFinite(l->GetCentre());
        CheckFinite(l->GetRightBound());
    } else if (auto* rs = dynamic_cast<const TRShoulderTriangularMF*>(&f)) {
        CheckFinite(rs->GetLeftBound());
        CheckFinite(rs->GetCentre());
    } else if (auto* s = dynamic_cast<const TSingletonMF*>(&f)) {
        CheckFinite(s->GetCentre());
    } else {
        Refuse("Unknown MF type " + f.GetType());
    }
}

void WriteParameters(std::ostream& out, const TBasicMF& f) {
    auto item = [&](const char* key, double v) { FileTools::WriteNumber(out, key, v, kDecimals, false); };
    // A singleton has a single parameter and gets no bracket, so it is dealt with before one is
    // opened.
    if (auto* s = dynamic_cast<const TSingletonMF*>(&f)) {
        FileTools::WriteNumber(out, "Centre", s->GetCentre(), kDecimals, true);
        return;
    }
    FileTools::WriteOpenBracket(out, true);
    if (auto* t = dynamic_cast<const TTriangularMF*>(&f)) {
        item("LeftBound", t->GetLeftBound());
        item("Centre", t->GetCentre());
        item("RightBound", t->GetRightBound());
    } else if (auto* r = dynamic_cast<const TRectangularMF*>(&f)) {
        item("LeftBound", r->GetLeftBound());
        item("RightBound", r->GetRightBound());
    } else if (auto* l = dynamic_cast<const TLShoulderTriangularMF*>(&f)) {
        item("Centre", l->GetCentre());
        item("RightBound", l->GetRightBound());
    } else {
        // CheckFunction has refused unknown classes before anything is written, so only the
        // right-shouldered function is left. The reference cast would throw std::bad_cast for
        // another class.
        auto& rs = dynamic_cast<const TRShoulderTriangularMF&>(f);
        item("LeftBound", rs.GetLeftBound());
        item("Centre", rs.GetCentre());
    }
    FileTools::WriteCloseBracket(out, true, true);
}

// Hands the value back so that it can wrap a read in one expression. CheckFinite is its
// counterpart for saving and reports a different kind of error.
double Finite(double v) {
    if (!std::isfinite(v)) BadData("Number out of range");
    return v;
}

} // namespace

// ---- writing ------------------------------------------------------------------------

void TFuzzyMFFiler::CheckMFSet(const TBasicMFSet& set) {
    CheckName(set.GetName(), "MF set");
    if (set.GetType().empty()) Refuse("MF set " + set.GetName() + " has no type");
    if (!IsFileWord(set.GetType())) Refuse("MF set type is not one word: " + set.GetType());
    // Finiteness is settled before the order of the bounds, since a NaN compares false with
    // everything and would pass the next test. Equal bounds are accepted: 3 and 3 pass, a lower
    // bound of 3 with an upper of 2 does not.
    CheckFinite(set.GetLowerBound());
    CheckFinite(set.GetUpperBound());
    if (set.GetUpperBound() < set.GetLowerBound()) Refuse("UpperBound must be > LowerBound");
    // The names are collected per set, so two variables may each have a function called Low, but
    // one variable may not have both Low and LOW.
    std::unordered_set<std::string> names;
    for (int32_t j = 0; j < set.Count(); ++j) {
        const TBasicMF* f = set.GetMF(j);
        // WriteSet dereferences every slot, so a gap has to be caught here.
        if (f == nullptr) Refuse("MF set " + set.GetName() + " has an empty MF slot");
        CheckFunction(*f);
        if (!names.insert(NameKey(f->GetName())).second)
            Refuse("Duplicate MF name " + f->GetName() + " in MF set " + set.GetName());
    }
}

void TFuzzyMFFiler::CheckMFList(const TMFSetList& list) {
    CheckName(list.GetName(), "MF list");
    std::unordered_set<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TBasicMFSet* set = list.GetMFSet(i);
        if (set == nullptr) Refuse("MF list " + list.GetName() + " has an empty MF set slot");
        CheckMFSet(*set);
        if (!names.insert(NameKey(set->GetName())).second) Refuse("Duplicate variable name " + set->GetName());
    }
}

void TFuzzyMFFiler::SaveMFList(std::ostream& out, const TMFSetList& list) {
    CheckMFList(list);
    FileTools::WriteBlockStart(out, "MFList", true);
    FileTools::WriteNewLine(out);
    FileTools::WriteBlockStart(out, "MFListInfo", true);
    // LoadMFList reads exactly this many MFSet blocks, so the number must match the loop below.
    FileTools::WriteInteger(out, "VariablesRepresented", list.Count(), true);
    FileTools::WriteString(out, "ListName", list.GetName(), true);
    FileTools::WriteEndTag(out, "MFListInfo");
    FileTools::WriteNewLine(out);
    for (int32_t i = 0; i < list.Count(); ++i) WriteSet(out, *list.GetMFSet(i), i);
    FileTools::WriteEndTag(out, "MFList");
    FileTools::WriteNewLine(out);
}

// Only the set itself is checked. Its name is not compared with other variables, and the index is
// written as the caller gives it.
void TFuzzyMFFiler::SaveMFSet(std::ostream& out, const TBasicMFSet& set, int32_t index) {
    CheckMFSet(set);
    WriteSet(out, set, index);
}

// Expects a set that has passed CheckMFSet, as both callers ensure, and does no checking of its
// own.
void TFuzzyMFFiler::WriteSet(std::ostream& out, const TBasicMFSet& set, int32_t index) {
    FileTools::WriteBlockStart(out, "MFSet", true);
    FileTools::WriteNewLine(out);
    FileTools::WriteBlockStart(out, "MFSetInfo", true);
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteString(out, "Name", set.GetName(), false);
    FileTools::WriteInteger(out, "Index", index, false);
    FileTools::WriteString(out, "Type", set.GetType(), false);
    FileTools::WriteCloseBracket(out, true, true);
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteNumber(out, "LowerBound", set.GetLowerBound(), kDecimals, false);
    FileTools::WriteNumber(out, "UpperBound", set.GetUpperBound(), kDecimals, false);
    FileTools::WriteCloseBracket(out, true, true);
    FileTools::WriteInteger(out, "NumberOfMF", set.Count(), true);
    FileTools::WriteEndTag(out, "MFSetInfo");
    FileTools::WriteNewLine(out);
    for (int32_t j = 0; j < set.Count(); ++j) {
        const TBasicMF& f = *set.GetMF(j);
        FileTools::WriteBlockStart(out, "MF", true);
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteString(out, "Name", f.GetName(), false);
        // The loader files a function under this index, not under its place in the file, so it has
        // to be the slot number that atoms refer to.
        FileTools::WriteInteger(out, "Index", j, false);
        FileTools::WriteString(out, "Type", f.GetType(), false);
        FileTools::WriteCloseBracket(out, true, true);
        WriteParameters(out, f);
        FileTools::WriteEndTag(out, "MF");
        FileTools::WriteNewLine(out);
    }
    FileTools::WriteEndTag(out, "MFSet");
    FileTools::WriteNewLine(out);
}

// ---- reading --------------------------------------------------------------------------

void TFuzzyMFFiler::LoadMFList(std::istream& in, std::unique_ptr<TMFSetList>& out, std::string_view enclosing) {
    // Each returned block name is given to the reads of the items within that block. The caller
    // names the block it is already in through enclosing.
    const std::string listBlock = FileTools::ExpectBlockStart(tools_.ReadToken(enclosing, in), in, "MFList");
    const std::string infoBlock = FileTools::ExpectBlockStart(tools_.ReadToken(listBlock, in), in, "MFListInfo");
    const long count = FileTools::ExpectInteger(tools_.ReadToken(infoBlock, in), in, "VariablesRepresented");
    std::string name = FileTools::ExpectString(tools_.ReadToken(infoBlock, in), in, "ListName");
    FileTools::ExpectEndTag(tools_.ReadToken(infoBlock, in), in);
    // The count comes from the file, so it is limited before any slots are allocated for it.
    if (count < 0 || count > kMaxSets) BadData("VariablesRepresented out of range");

    // From here on the caller holds the list, and whatever out held before is gone. If a later set
    // fails, the list keeps the sets read so far and its remaining slots are empty; a failure
    // above this line leaves out untouched.
    out = std::make_unique<TMFSetList>(static_cast<int32_t>(count), std::move(name));
    std::unordered_set<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TBasicMFSet> set = LoadSet(in, listBlock);
        // Atoms find variables by name, so a repeated name would hide a set.
        if (!names.insert(NameKey(set->GetName())).second) BadData("Duplicate variable name " + set->GetName());
        out->SetMFSet(i, std::move(set));
    }
    FileTools::ExpectEndTag(tools_.ReadToken(listBlock, in), in);
}

std::unique_ptr<TBasicMFSet> TFuzzyMFFiler::LoadSet(std::istream& in, std::string_view listBlock) {
    const std::string setBlock = FileTools::ExpectBlockStart(tools_.ReadToken(listBlock, in), in, "MFSet");
    const std::string infoBlock = FileTools::ExpectBlockStart(tools_.ReadToken(setBlock, in), in, "MFSetInfo");
    std::string name = FileTools::ExpectString(tools_.ReadToken(infoBlock, in), in, "Name");
    // The extra true goes with an item that follows another in the same bracket; the first item of
    // a bracket, or one on its own, is read without it.
    FileTools::ExpectInteger(tools_.ReadToken(infoBlock, in, true), in, "Index"); // sets go in file order
    std::string type = FileTools::ExpectString(tools_.ReadToken(infoBlock, in, true), in, "Type");
    const double lower = Finite(FileTools::ExpectNumber(tools_.ReadToken(infoBlock, in), in, "LowerBound"));
    const double upper = Finite(FileTools::ExpectNumber(tools_.ReadToken(infoBlock, in, true), in, "UpperBound"));
    const long count = FileTools::ExpectInteger(tools_.ReadToken(infoBlock, in), in, "NumberOfMF");
    FileTools::ExpectEndTag(tools_.ReadToken(infoBlock, in), in);
    if (upper < lower) BadData("UpperBound must be > LowerBound");
    // When functions are required, a count of zero or less gets its own message. Otherwise zero is
    // allowed and yields a set without functions, for which the loop below does not run.
    if (requireFunctions_ && count <= 0)
        throw TException("NumberOfMF must be > 0", "Bad File Data", "TFuzzyMFFiler::LoadMFList", nullptr);
    if (count < 0 || count > kMaxFunctions) BadData("NumberOfMF out of range");

    auto set = std::make_unique<TBasicMFSet>(std::move(type), std::move(name), static_cast<int32_t>(count), lower, upper);
    std::unordered_set<std::string> names;
    // As many functions as slots, each with a different index in range, fill every slot, so a
    // returned set has no gaps. For a count of 3, the file order 2, 0, 1 works as well as 0, 1, 2.
    for (long k = 0; k < count; ++k) {
        int32_t index = -1;
        std::unique_ptr<TBasicMF> f = LoadFunction(in, setBlock, index);
        // SetMF throws for such an index, so control does not continue past this line and the
        // moved-from f is not used below.
        if (index < 0 || index >= set->Count()) set->SetMF(index, std::move(f)); // refuses the index
        // Tested before storing, because SetMF would silently delete the function already in the
        // slot.
        if (set->GetMF(index) != nullptr) BadData("Repeated MF index in MF set " + set->GetName());
        if (!names.insert(NameKey(f->GetName())).second)
            BadData("Duplicate MF name " + f->GetName() + " in MF set " + set->GetName());
        set->SetMF(index, std::move(f));
    }
    FileTools::ExpectEndTag(tools_.ReadToken(setBlock, in), in);
    return set;
}

// Reads one MF block and reports its position through index, which is not compared with the size
// of the set here; LoadSet does that.
std::unique_ptr<TBasicMF> TFuzzyMFFiler::LoadFunction(std::istream& in, std::string_view setBlock, int32_t& index) {
    const std::string mfBlock = FileTools::ExpectBlockStart(tools_.ReadToken(setBlock, in), in, "MF");
    std::string name = FileTools::ExpectString(tools_.ReadToken(mfBlock, in), in, "Name");
    // Kept as a long until it has been tested: where long has 64 bits, 4294967296 cut down to 32
    // bits would become index 0.
    const long j = FileTools::ExpectInteger(tools_.ReadToken(mfBlock, in, true), in, "Index");
    // The type has to be known before the parameters, as it decides which of them are expected and
    // in what order.
    const std::string type = FileTools::ExpectString(tools_.ReadToken(mfBlock, in, true), in, "Type");
    // An index outside the set fails as SetMF's does; -1 stands in for one too
    // large for 32 bits, so it cannot wrap into range.
    index = (j < 0 || j > INT32_MAX) ? -1 : static_cast<int32_t>(j);

    // Reads the parameter that comes first in its bracket or stands alone, while the second helper
    // reads those after it. Both refuse a value that is not finite.
    auto first = [&](const char* key) { return Finite(FileTools::ExpectNumber(tools_.ReadToken(mfBlock, in), in, key)); };
    auto next = [&](const char* key) {
        return Finite(FileTools::ExpectNumber(tools_.ReadToken(mfBlock, in, true), in, key));
    };
    std::unique_ptr<TBasicMF> f;
    if (EqualsNoCase(type, TTriangularMF::kType)) {
        // Earlier parameters are read into locals because C++ does not fix the order in which
        // arguments are evaluated. Two reads inside one call could take the items from the stream
        // in the wrong order, so at most one is left there.
        const double l = first("LeftBound");
        const double c = next("Centre");
        f = std::make_unique<TTriangularMF>(std::move(name), l, c, next("RightBound"));
    } else if (EqualsNoCase(type, TRectangularMF::kType)) {
        const double l = first("LeftBound");
        f = std::make_unique<TRectangularMF>(std::move(name), l, next("RightBound"));
    } else if (EqualsNoCase(type, TLShoulderTriangularMF::kType)) {
        const double c = first("Centre");
        f = std::make_unique<TLShoulderTriangularMF>(std::move(name), c, next("RightBound"));
    } else if (EqualsNoCase(type, TRShoulderTriangularMF::kType)) {
        const double l = first("LeftBound");
        f = std::make_unique<TRShoulderTriangularMF>(std::move(name), l, next("Centre"));
    } else if (EqualsNoCase(type, TSingletonMF::kType)) {
        f = std::make_unique<TSingletonMF>(std::move(name), first("Centre"));
    } else {
        // This throws, so f is set whenever the code below is reached.
        BadData("Unknown MF type " + type);
    }
    FileTools::ExpectEndTag(tools_.ReadToken(mfBlock, in), in);
    return f;
}

} // namespace nimbrel
