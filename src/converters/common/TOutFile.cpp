/*
 * Gathers text in memory and passes it on in blocks; a failure abandons the file and throws, and a
 * flush without an open file is itself a failure.
 */
#include "converters/common/TOutFile.h"

#include "nbcore/base/TException.h"

namespace nimbrel {

bool TOutFile::Open(const std::string& fileName) {
    open_ = file_.Open(fileName);
    buf_.clear();
    buf_.reserve(kFlushAt + 4096);
    return open_;
}

void TOutFile::Fail() {
    const std::string reason = file_.Reason();
    file_.Abandon();
    open_ = false;
    throw TException("Unable to write file" + (reason.empty() ? std::string() : ": " + reason), "File Error", where_,
                     nullptr);
}

void TOutFile::Flush() {
    if (!open_) Fail();
    if (!buf_.empty()) file_.Stream().write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    if (!file_.Stream()) Fail();
    buf_.clear();
}

void TOutFile::Commit() {
    Flush();
    // Cleared first, so a flush after Commit is refused until the next Open.
    open_ = false;
    if (!file_.Commit()) Fail();
}

} // namespace nimbrel
