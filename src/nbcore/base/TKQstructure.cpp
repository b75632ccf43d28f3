/*
 * Keeps records as trees in which each field owns its child record. The typed setters turn their
 * value into text and go through SetStructure, which holds one field per keyword regardless of
 * case. Lookups go through Find, and the caller chooses whether an absent keyword means null, an
 * internal error or a TException. Numbers are read from text in two ways: the throwing readers
 * attach a record from MakeError, while the Read functions return a ValueRead and write the result
 * only on Ok.
 */
#include "nbcore/base/TKQstructure.h"

#include <cmath>

#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/Text.h"

namespace nimbrel {

TKQstructure::TKQstructure() : head("unknown") {}
TKQstructure::TKQstructure(std::string h) : head(std::move(h)) {}
TKQstructure::~TKQstructure() = default;

TKQstructure::TKQstructure(const TKQstructure& other) : head(other.head), number(other.number) {
    fields.reserve(other.fields.size());
    for (const auto& [k, v] : other.fields) fields.emplace_back(k, std::make_unique<TKQstructure>(*v));
}

TKQstructure& TKQstructure::operator=(const TKQstructure& other) {
    if (this != &other) {
        // The copy is complete before the old fields are freed, so a failed copy leaves this
        // record unchanged, and assigning from one of its own descendants works.
        TKQstructure copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void TKQstructure::SetStructure(const std::string& keyword, std::unique_ptr<TKQstructure> value) {
    // Null is refused here because copying and ValueAt dereference the children without a test.
    NB_CHECK(value != nullptr);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (EqualsNoCase(it->first, keyword)) {
            it->second = std::move(value);
            return;
        }
    }
    fields.emplace_back(keyword, std::move(value));
}

void TKQstructure::SetString(const std::string& keyword, const std::string& text) {
    SetStructure(keyword, std::make_unique<TKQstructure>(text));
}
void TKQstructure::SetLong(const std::string& keyword, long value) {
    SetStructure(keyword, std::make_unique<TKQstructure>(FormatInteger(value)));
}
void TKQstructure::SetDouble(const std::string& keyword, double value) {
    auto record = std::make_unique<TKQstructure>(FormatFixed(value, 6));
    record->number = value;
    SetStructure(keyword, std::move(record));
}
void TKQstructure::SetBool(const std::string& keyword, bool value) {
    SetStructure(keyword, std::make_unique<TKQstructure>(value ? "true" : "false"));
}

// A head that does not start a number throws, as the "true" of SetBool would.
double TKQstructure::Number() const { return number ? *number : str2doubleThrow(head); }

// The pointer is borrowed: it dies when the field is replaced or removed, or when the record goes.
TKQstructure* TKQstructure::Find(const std::string& keyword) const {
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (EqualsNoCase(it->first, keyword)) return it->second.get();
    return nullptr;
}

TKQstructure& TKQstructure::Deref(const std::string& keyword) const {
    TKQstructure* v = Find(keyword);
    // Absence here is a broken assumption of the program and raises TInternalError; DerefThrow
    // reports it as a TException with a record.
    NB_CHECK(v != nullptr);
    return *v;
}

TKQstructure& TKQstructure::DerefThrow(const std::string& keyword) const {
    TKQstructure* v = Find(keyword);
    if (!v) {
        auto rec = MakeError("invalid-message");
        rec->SetString("expected", keyword);
        throw TException("cannot find keyword " + keyword, "", "TKQstructure::DerefThrow", rec.release());
    }
    return *v;
}

bool TKQstructure::DerefBoolThrow(const std::string& keyword) const {
    const TKQstructure& v = DerefThrow(keyword);
    // Only these two words count, in any case; "1" or "yes" ends in the type-error.
    if (EqualsNoCase(v.head, "TRUE")) return true;
    if (EqualsNoCase(v.head, "FALSE")) return false;
    auto rec = MakeError("type-error");
    rec->SetString("expected", "boolean");
    throw TException("boolean field expected", "", "TKQstructure::DerefBoolThrow", rec.release());
}

void TKQstructure::Remove(const std::string& keyword) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (EqualsNoCase(fields[i].first, keyword)) {
            // The last field fills the gap, so the order is not kept: removing b from a, b, c, d
            // leaves a, d, c.
            if (i + 1 != fields.size()) fields[i] = std::move(fields.back());
            fields.pop_back();
            return;
        }
    }
}

void TKQstructure::CheckMessage(const std::string& keyword, const std::string& expected) const {
    TKQstructure* v = Find(keyword);
    if (!v) {
        auto rec = MakeError("invalid-message");
        rec->SetString("expected", keyword);
        throw TException("invalid message: expected " + keyword, "", "TKQstructure::CheckMessage",
                         rec.release());
    }
    // An empty expected value asks only that the keyword be present.
    if (!expected.empty() && !EqualsNoCase(v->head, expected)) {
        auto rec = MakeError("invalid-message");
        rec->SetString("tag", keyword);
        rec->SetString("expected-value", expected);
        throw TException("invalid message: expected value " + expected, "",
                         "TKQstructure::CheckMessage", rec.release());
    }
}

std::unique_ptr<TKQstructure> MakeError(const std::string& type) {
    auto rec = std::make_unique<TKQstructure>("error");
    rec->SetString("type", type);
    return rec;
}

long str2longThrow(const std::string& text) {
    long value = 0;
    if (!ScanLong(text, value)) {
        auto rec = MakeError("invalid-message");
        rec->SetString("integer-expected", text);
        throw TException(text + " is not a long", "", "str2longThrow", rec.release());
    }
    return value;
}

double str2doubleThrow(const std::string& text) {
    double value = 0;
    if (!ScanDouble(text, value)) {
        auto rec = MakeError("invalid-message");
        rec->SetString("number-expected", text);
        throw TException(text + " is not a double", "", "str2doubleThrow", rec.release());
    }
    return value;
}

ValueRead ReadRealValue(std::string_view text, double& value) {
    text = TrimValueBlanks(text);
    double v = 0;
    size_t used = 0;
    // Text left over after the number makes it NotNumber, so "2.5x" is refused where
    // str2doubleThrow would take 2.5.
    if (!ScanDouble(text, v, &used) || used != text.size()) return ValueRead::NotNumber;
    if (!std::isfinite(v)) return ValueRead::OutOfRange;
    value = v;
    return ValueRead::Ok;
}

ValueRead ReadIntegerValue(std::string_view text, long& value) {
    text = TrimValueBlanks(text);
    // A whole number written with a point ("2.0", "4.", "-.0") is that
    // integer: only zeros may follow the point, and no exponent is taken.
    std::string_view digits = text;
    bool whole = text.find_first_of("eE") == std::string_view::npos;
    if (const size_t point = text.find('.'); whole && point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        whole = fraction.find_first_not_of('0') == std::string_view::npos;
        // "2.0" leaves "2" to scan; "2.5" keeps its point, so the integer scan below cannot use up
        // the whole text and fails the length test.
        if (whole) digits = text.substr(0, point);
        // No digit before the point: the zeros after it are the number.
        if (whole && !fraction.empty() && (digits.empty() || digits == "+" || digits == "-")) {
            value = 0;
            return ValueRead::Ok;
        }
    }
    long v = 0;
    size_t used = 0;
    if (ScanLong(digits, v, &used) && used == digits.size()) {
        value = v;
        return ValueRead::Ok;
    }
    // A number all the same: a fraction or an exponent, or digits beyond a long.
    double real = 0;
    if (ReadRealValue(text, real) == ValueRead::NotNumber) return ValueRead::NotNumber;
    // "2.5" and "1e3" arrive with whole false and give NotInteger; a row of thirty nines is whole
    // and gives OutOfRange.
    return whole ? ValueRead::OutOfRange : ValueRead::NotInteger;
}

} // namespace nimbrel
