#include "converters/common/TOutFile.h"

#include <cstdio>
#include <unistd.h>

#include "nbcore/base/NumText.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

TOutFile::~TOutFile() {
    if (file_) {
        file_.reset();
        std::remove(temp_.c_str());
    }
}

bool TOutFile::Open(const std::string& fileName) {
    name_ = fileName;
    temp_ = fileName + ".tmp" + FormatInteger(static_cast<long>(getpid()));
    file_.reset(std::fopen(temp_.c_str(), "wb"));
    buf_.clear();
    buf_.reserve(kFlushAt + 4096);
    return file_ != nullptr;
}

void TOutFile::Fail() {
    if (file_) {
        file_.reset();
        std::remove(temp_.c_str());
    }
    throw TException("Unable to write file", "File Error", where_, nullptr);
}

void TOutFile::Flush() {
    if (!file_) Fail();
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), file_.get()) != buf_.size()) Fail();
    buf_.clear();
}

void TOutFile::Commit() {
    Flush();
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0) {
        std::remove(temp_.c_str());
        throw TException("Unable to write file", "File Error", where_, nullptr);
    }
    if (std::rename(temp_.c_str(), name_.c_str()) != 0) {
        std::remove(temp_.c_str());
        throw TException("Unable to write file", "File Error", where_, nullptr);
    }
}

} // namespace nimbrel
