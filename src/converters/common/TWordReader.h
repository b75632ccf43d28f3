#pragma once
// Buffered reader of the old text formats: words separated by white space,
// read straight out of one large buffer, so a word costs no allocation.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

class TWordReader {
public:
    // The old readers kept a word in 256 characters and a header line in 255.
    static constexpr size_t MAX_WORD = 255;
    static constexpr size_t MAX_LINE = 254;

    // where names the reading operation in the exceptions this reader throws.
    explicit TWordReader(std::string where, size_t bufferSize = size_t{1} << 20);

    // False when the file cannot be opened (a folder cannot). An input that is
    // not a regular file (a pipe, /dev/stdin) is read whole into memory here.
    // A UTF-8 byte-order mark at the start is passed over, as the other
    // readers do: it is no part of the first word.
    // A NUL byte is refused ("NUL byte in file " and the name) as soon as it
    // is read: text holds none, and an endless device (/dev/zero) is then
    // refused at once instead of read until memory runs out.
    bool Open(const std::string& fileName);
    uint64_t FileSize() const { return size_; }

    // The next word; false at the end of the input. The view stays valid
    // until the next call. The white space after the word is not consumed.
    bool Next(std::string_view& word);
    // The rest of the current line, without its line end (which is consumed).
    std::string_view RestOfLine();
    // Counts the words from here to the end of the input; leaves the reader there.
    uint64_t CountWords();

    uint64_t Tell() const { return start_ + pos_; }
    void Seek(uint64_t offset);

    // White space as the old readers knew it: blank, tab, line and page breaks.
    static bool IsSpace(unsigned char c) { return kSpace[c]; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    static constexpr std::array<bool, 256> kSpace = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] = true;
        return t;
    }();

    // Drops the bytes before keep, reads more after the rest; false when nothing came.
    bool Fill(size_t keep);
    void ReadWhole();
    void SkipByteOrderMark();
    // Reads into buf_ at end_; the count read, 0 at the end of the input.
    size_t ReadMore();
    [[noreturn]] void Fail(const std::string& detail) const;

    std::string where_;
    std::string fileName_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::vector<char> buf_;
    size_t pos_ = 0;     // next unread byte in buf_
    size_t end_ = 0;     // end of the bytes in buf_
    uint64_t start_ = 0; // file offset of buf_[0]
    uint64_t size_ = 0;
};

} // namespace nimbrel
