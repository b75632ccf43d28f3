#pragma once
// Output file saved through SafeFileWriter: put into place on Commit(), so a
// failed write never leaves a half-written or destroyed file.
#include <string>
#include <string_view>

#include "nbcore/filehandler/SafeFileWriter.h"

namespace nimbrel {

class TOutFile {
public:
    // where names the writing operation in the exceptions thrown.
    explicit TOutFile(std::string where) : where_(std::move(where)) {}
    TOutFile(const TOutFile&) = delete;
    TOutFile& operator=(const TOutFile&) = delete;

    // False when the file cannot be created.
    bool Open(const std::string& fileName);
    void Append(std::string_view text) {
        buf_.append(text);
        if (buf_.size() >= kFlushAt) Flush();
    }
    void Append(char c) {
        buf_.push_back(c);
        if (buf_.size() >= kFlushAt) Flush();
    }
    // The buffer itself, for appending numbers without a copy.
    std::string& Buffer() { return buf_; }
    void MaybeFlush() {
        if (buf_.size() >= kFlushAt) Flush();
    }
    // Writes what is left, closes and renames into place; throws on failure.
    void Commit();

private:
    static constexpr size_t kFlushAt = size_t{1} << 20;
    void Flush();
    [[noreturn]] void Fail();

    std::string where_;
    SafeFileWriter file_;
    bool open_ = false;
    std::string buf_;
};

} // namespace nimbrel
