#include "converters/common/TWordReader.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include "nbcore/base/TException.h"
#include "nbcore/base/Text.h"

namespace nimbrel {

TWordReader::TWordReader(std::string where, size_t bufferSize)
    // Room for a whole word or line after the buffer is compacted.
    : where_(std::move(where)), buf_(std::max(bufferSize, 2 * (MAX_WORD + 2))) {}

bool TWordReader::Open(const std::string& fileName) {
    fileName_ = fileName;
    file_.reset(std::fopen(fileName.c_str(), "rb"));
    pos_ = end_ = 0;
    start_ = size_ = 0;
    if (!file_) return false;
    struct stat st {};
    // A folder opens for reading but holds no text: it is a file that cannot be opened.
    if (::fstat(::fileno(file_.get()), &st) != 0 || S_ISDIR(st.st_mode)) {
        file_.reset();
        return false;
    }
    if (S_ISREG(st.st_mode))
        size_ = static_cast<uint64_t>(st.st_size);
    else
        ReadWhole();
    SkipByteOrderMark();
    return true;
}

void TWordReader::SkipByteOrderMark() {
    if (end_ == 0) Fill(0);
    if (std::string_view(buf_.data(), end_).starts_with(BYTE_ORDER_MARK)) pos_ = BYTE_ORDER_MARK.size();
}

void TWordReader::ReadWhole() {
    // A pipe, terminal or device has no size and cannot seek back, which
    // the readers need (rows are counted before they are read): it is read
    // to its end now, and from then on the reader works in memory alone.
    for (;;) {
        if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
        if (ReadMore() == 0) break;
    }
    file_.reset(); // nothing more to fill from; every seek falls inside the buffer
    size_ = end_;
}

void TWordReader::Fail(const std::string& detail) const { throw TException(detail, "File Error", where_, nullptr); }

size_t TWordReader::ReadMore() {
    const size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_.get());
    if (got == 0 && std::ferror(file_.get())) Fail("Error reading file");
    if (std::memchr(buf_.data() + end_, '\0', got)) Fail("NUL byte in file " + fileName_);
    end_ += got;
    return got;
}

bool TWordReader::Fill(size_t keep) {
    if (!file_) return false;
    if (keep > 0) {
        std::memmove(buf_.data(), buf_.data() + keep, end_ - keep);
        start_ += keep;
        pos_ -= keep;
        end_ -= keep;
    }
    return ReadMore() > 0;
}

bool TWordReader::Next(std::string_view& word) {
    for (;;) {
        while (pos_ < end_ && IsSpace(static_cast<unsigned char>(buf_[pos_]))) ++pos_;
        if (pos_ < end_) break;
        if (!Fill(pos_)) return false;
    }
    size_t begin = pos_;
    for (;;) {
        while (pos_ < end_ && !IsSpace(static_cast<unsigned char>(buf_[pos_]))) ++pos_;
        if (pos_ - begin > MAX_WORD) Fail("Word longer than 255 characters");
        if (pos_ < end_) break;
        bool more = Fill(begin);
        begin = 0;
        if (!more) break;
    }
    word = std::string_view(buf_.data() + begin, pos_ - begin);
    return true;
}

std::string_view TWordReader::RestOfLine() {
    size_t begin = pos_;
    for (;;) {
        while (pos_ < end_ && buf_[pos_] != '\n') ++pos_;
        // One more for a carriage return before the line feed.
        if (pos_ - begin > MAX_LINE + 1) Fail("Header line longer than 254 characters");
        if (pos_ < end_) break;
        bool more = Fill(begin);
        begin = 0;
        if (!more) break;
    }
    size_t stop = pos_;
    if (pos_ < end_) ++pos_;
    if (stop > begin && buf_[stop - 1] == '\r') --stop;
    if (stop - begin > MAX_LINE) Fail("Header line longer than 254 characters");
    return std::string_view(buf_.data() + begin, stop - begin);
}

uint64_t TWordReader::CountWords() {
    uint64_t count = 0;
    bool inWord = false;
    do {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(buf_.data());
        for (size_t i = pos_; i < end_; ++i) {
            bool word = !kSpace[p[i]];
            count += word & !inWord;
            inWord = word;
        }
        pos_ = end_;
    } while (Fill(pos_));
    return count;
}

void TWordReader::Seek(uint64_t offset) {
    if (offset >= start_ && offset <= start_ + end_) {
        pos_ = static_cast<size_t>(offset - start_);
        return;
    }
    if (!file_ || fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) Fail("Error reading file");
    start_ = offset;
    pos_ = end_ = 0;
}

} // namespace nimbrel
