#pragma once
// A record of named values: a head word and ordered (keyword, record) fields.
// A plain value is a record whose head is the value's text and that has no fields.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrel {

class TKQstructure {
public:
    TKQstructure();
    explicit TKQstructure(std::string head);
    TKQstructure(const TKQstructure& other);
    TKQstructure& operator=(const TKQstructure& other);
    TKQstructure(TKQstructure&&) noexcept = default;
    TKQstructure& operator=(TKQstructure&&) noexcept = default;
    ~TKQstructure();

    const std::string& Head() const { return head; }
    int Count() const { return static_cast<int>(fields.size()); }
    const std::string& KeywordAt(int i) const { return fields[i].first; }
    const TKQstructure& ValueAt(int i) const { return *fields[i].second; }

    // Replaces the value of an existing keyword (keeping its first spelling and
    // place) or appends a new field. Keywords compare without regard to case.
    void SetStructure(const std::string& keyword, std::unique_ptr<TKQstructure> value);
    void SetString(const std::string& keyword, const std::string& text);
    void SetLong(const std::string& keyword, long value);     // "%ld"
    // "%f": six decimals, the text shown and written; the double itself is
    // kept beside it, so Number() gives it back exactly (1e-7 is no 0.0).
    void SetDouble(const std::string& keyword, double value);
    void SetBool(const std::string& keyword, bool value);     // "true" / "false"

    // The value as a number: the double SetDouble was given, else the head
    // read as str2doubleThrow reads it.
    double Number() const;

    TKQstructure* Find(const std::string& keyword) const;         // null when absent
    TKQstructure& Deref(const std::string& keyword) const;        // must be present
    TKQstructure& DerefThrow(const std::string& keyword) const;   // throws when absent
    bool DerefBoolThrow(const std::string& keyword) const;
    void Remove(const std::string& keyword);
    void CheckMessage(const std::string& keyword, const std::string& expected) const;

private:
    std::string head;
    std::optional<double> number;  // set by SetDouble only
    std::vector<std::pair<std::string, std::unique_ptr<TKQstructure>>> fields;
};

std::unique_ptr<TKQstructure> MakeError(const std::string& type);

// A text read as a decimal long or double, taking the longest numeric prefix
// after leading white space; text that does not start a number throws.
long str2longThrow(const std::string& text);
double str2doubleThrow(const std::string& text);

// How a value that a command or a parameter file gives reads as a number.
// Unlike the readers above, the whole text must be the number: blanks (every
// byte below '!') may stand around it, nothing else. Decimal forms only (no
// inf, nan or hex). An integer takes no exponent, and a point only when
// nothing but zeros follows it ("2.0" is 2; "2.5" and "1e3" are no integers).
enum class ValueRead { Ok, NotNumber, NotInteger, OutOfRange };
ValueRead ReadRealValue(std::string_view text, double& value);
ValueRead ReadIntegerValue(std::string_view text, long& value);

} // namespace nimbrel
