#pragma once
// The library's exception: what went wrong, its kind, where it was thrown and
// an optional structured error record.
#include <memory>
#include <string>

namespace nimbrel {

class TKQstructure;

class TException {
public:
    TException();
    TException(const std::string& detail, const std::string& kind);
    // Takes over the record (which may be null).
    TException(const std::string& detail, const std::string& kind, const std::string& where,
               TKQstructure* record);
    TException(const TException& other);
    TException& operator=(const TException& other);
    TException(TException&&) noexcept;
    TException& operator=(TException&&) noexcept;
    ~TException();

    std::string detail;
    std::string kind;
    std::string where;
    std::unique_ptr<TKQstructure> record;

    // Detail, kind and where-text joined by single blanks, as the interpreter reports it.
    std::string Report() const;
};

// Raised when an internal invariant is broken; never ends the program.
class TInternalError : public std::exception {
public:
    explicit TInternalError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

[[noreturn]] void ThrowInternalError(const char* condition, const char* file, int line);

} // namespace nimbrel

// Internal check that stays on in release builds and throws instead of aborting.
#define NB_CHECK(cond) \
    do { \
        if (!(cond)) ::nimbrel::ThrowInternalError(#cond, __FILE__, __LINE__); \
    } while (0)
