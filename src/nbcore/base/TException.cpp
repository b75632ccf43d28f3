/*
 * Builds, copies and moves the exception with its optional error record, and turns a failed
 * internal check into a TInternalError. The special members are defined here because the header
 * only forward-declares TKQstructure, and deleting or copying the record needs the complete type.
 */
#include "nbcore/base/TException.h"

#include "nbcore/base/TKQstructure.h"

namespace nimbrel {

TException::TException() = default;

TException::TException(const std::string& detail, const std::string& kind)
    : detail(detail), kind(kind) {}

TException::TException(const std::string& detail, const std::string& kind,
                       const std::string& where, TKQstructure* record)
    : detail(detail), kind(kind), where(where), record(record) {}

TException::TException(const TException& other)
    : detail(other.detail), kind(other.kind), where(other.where),
      record(other.record ? std::make_unique<TKQstructure>(*other.record) : nullptr) {}

TException& TException::operator=(const TException& other) {
    if (this != &other) {
        detail = other.detail;
        kind = other.kind;
        where = other.where;
        // A deep copy, so two exceptions never own one record; a null source clears the record
        // held here.
        record = other.record ? std::make_unique<TKQstructure>(*other.record) : nullptr;
    }
    return *this;
}

TException::TException(TException&&) noexcept = default;
TException& TException::operator=(TException&&) noexcept = default;
TException::~TException() = default;

// An empty part still leaves its blank: detail "x" alone gives "x" and two blanks.
std::string TException::Report() const { return detail + " " + kind + " " + where; }

void ThrowInternalError(const char* condition, const char* file, int line) {
    throw TInternalError(std::string("internal error: ") + condition + " failed at " + file + ":" +
                         std::to_string(line));
}

} // namespace nimbrel
