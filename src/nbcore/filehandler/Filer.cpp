#include "nbcore/filehandler/Filer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/SafeFileWriter.h"

namespace nimbrel {

namespace {

constexpr size_t kReadBuffer = size_t{1} << 16;
constexpr size_t kWriteBuffer = size_t{1} << 16;

// Column layout of the one or two sets of a file.
struct Shape {
    bool has1 = false, has2 = false;
    int32_t in1 = 0, out1 = 0, in2 = 0, out2 = 0;
    bool lab1 = false, lab2 = false;

    // Least number of bytes a row can take: a character per number, "[]" per list.
    int64_t MinRowBytes() const {
        int64_t n = int64_t{in1} + out1 + in2 + out2;
        return n + (lab1 ? 2 : 0) + (lab2 ? 2 : 0);
    }
};

Shape ShapeOf(const Filer::Header& h) {
    Shape s;
    s.lab1 = h.expectedOutputs == -1;
    s.lab2 = h.generatedOutputs == -1;
    s.in1 = static_cast<int32_t>(h.inputs);
    s.out1 = h.expectedOutputs > 0 ? static_cast<int32_t>(h.expectedOutputs) : 0;
    s.in2 = h.generatedOutputs > 0 ? static_cast<int32_t>(h.generatedOutputs) : 0;
    s.out2 = static_cast<int32_t>(h.error);
    s.has1 = s.in1 != 0 || s.out1 != 0 || s.lab1;
    s.has2 = s.in2 != 0 || s.out2 != 0 || s.lab2;
    return s;
}

[[noreturn]] void HeaderFault(const char* detail) { throw TException(detail, "", "Filer::ReadHeader", nullptr); }

// An input file read in large blocks. The blocks are the get area of a
// stream buffer, so the tag reader works on them through a std::istream,
// while the row reader parses number words in place. The block memory is
// kept for the thread's next file: its pages are touched once, not per load.
class BlockFile : public std::streambuf {
public:
    BlockFile() : stream_(this) {
        buffer_ = std::move(SpareBuffer());
        if (!buffer_) buffer_ = std::make_unique<char[]>(kReadBuffer);
        setg(buffer_.get(), buffer_.get(), buffer_.get());
    }
    ~BlockFile() override {
        if (fd_ >= 0) ::close(fd_);
        if (!SpareBuffer()) SpareBuffer() = std::move(buffer_);
    }
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    bool Open(const std::string& name) {
        if (name.empty()) return false;
        fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return false;
        struct stat st;
        if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) return false;
        return true;
    }
    std::istream& Stream() { return stream_; }

    // The unread bytes of the current block; Take(p) marks those before p read.
    const char* Next() const { return gptr(); }
    const char* End() const { return egptr(); }
    void Take(const char* p) { setg(eback(), const_cast<char*>(p), egptr()); }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (fd_ < 0) return traits_type::eof();
        start_ += egptr() - eback();
        ssize_t got;
        do {
            got = ::read(fd_, buffer_.get(), kReadBuffer);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            setg(buffer_.get(), buffer_.get(), buffer_.get());
            return traits_type::eof();
        }
        setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const off_type here = start_ + (gptr() - eback());
        if (dir == std::ios_base::cur) return off == 0 ? pos_type(here) : seekpos(pos_type(here + off), {});
        if (dir == std::ios_base::beg) return seekpos(pos_type(off), {});
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        const off_type to = pos;
        if (to >= start_ && to <= start_ + (egptr() - eback())) {
            setg(eback(), eback() + (to - start_), egptr());
            return pos;
        }
        if (fd_ < 0 || to < 0 || ::lseek(fd_, to, SEEK_SET) != to) return pos_type(off_type(-1));
        start_ = to;
        setg(buffer_.get(), buffer_.get(), buffer_.get());
        return pos;
    }

private:
    static std::unique_ptr<char[]>& SpareBuffer() {
        thread_local std::unique_ptr<char[]> spare;
        return spare;
    }

    int fd_ = -1;
    off_type start_ = 0;  // file offset of the block's first byte
    std::unique_ptr<char[]> buffer_;
    std::istream stream_;
};

// Collects output in blocks so that rows go to the stream in large writes.
class OutBuffer {
public:
    explicit OutBuffer(std::ostream& out) : out_(out), buf_(std::make_unique<char[]>(kWriteBuffer)) {}
    ~OutBuffer() { Flush(); }

    void Flush() {
        if (pos_ > 0) out_.write(buf_.get(), static_cast<std::streamsize>(pos_));
        pos_ = 0;
    }
    void Append(std::string_view s) {
        if (kWriteBuffer - pos_ < s.size()) {
            Flush();
            if (s.size() > kWriteBuffer) {
                out_.write(s.data(), static_cast<std::streamsize>(s.size()));
                return;
            }
        }
        std::memcpy(buf_.get() + pos_, s.data(), s.size());
        pos_ += s.size();
    }
    // The value as "%.15g" and a blank.
    void Number(double v) {
        if (kWriteBuffer - pos_ < 64) Flush();
        char* p = ToCharsG(buf_.get() + pos_, buf_.get() + pos_ + 63, v, 15);
        *p++ = ' ';
        pos_ = static_cast<size_t>(p - buf_.get());
    }
    void Fixed(double v, int decimals) {
        if (kWriteBuffer - pos_ < NUM_TEXT_MAX) Flush();
        char* p = ToCharsFixed(buf_.get() + pos_, buf_.get() + pos_ + NUM_TEXT_MAX, v, decimals);
        pos_ = static_cast<size_t>(p - buf_.get());
    }
    void Numbers(const double* v, int32_t n) {
        for (int32_t i = 0; i < n; ++i) Number(v[i]);
    }
    void Labels(const TLabelList& list) {
        // "[~" reads as an end tag: a first name that starts with "~" is set off by a blank.
        Append(!list.Empty() && list.Label(0).name.front() == '~' ? "[ " : "[");
        for (const TLabel& l : list) {
            Append(l.name);
            if (l.value == 1.0) {
                Append(" ");
            } else {
                Append("=");
                Fixed(l.value, 9);
                Append(" ");
            }
        }
        Append("] ");
    }

private:
    std::ostream& out_;
    std::unique_ptr<char[]> buf_;
    size_t pos_ = 0;
};

// Checks the sets a writer is given; 0 or -83. rows receives the row count.
int CheckSets(const Data* set1, const Data* set2, int32_t& rows) {
    if (set1 == nullptr && set2 == nullptr) return FILER_BAD_ARGS;
    if (set1 != nullptr && set2 != nullptr && set1->RowsHeld() != set2->RowsHeld()) return FILER_BAD_ARGS;
    // A label list takes the place of set 1's outputs and of set 2's first
    // columns; values in that place could not be written: refuse rather than lose them.
    if (set1 != nullptr && set1->IsLabelled() && set1->OutputCount() > 0) return FILER_BAD_ARGS;
    if (set2 != nullptr && set2->IsLabelled() && set2->InputCount() > 0) return FILER_BAD_ARGS;
    auto empty = [](const Data* s) {
        return s == nullptr || (s->InputCount() == 0 && s->OutputCount() == 0 && !s->IsLabelled());
    };
    // A file whose counts are all 0 defines no set and could not be read back.
    if (empty(set1) && empty(set2)) return FILER_BAD_ARGS;
    // No reader accepts "inf" or "nan": a set holding such a value (a diverged
    // recall, say) is refused rather than saved as a file that cannot be loaded.
    auto finite = [](const Data* s) { return s == nullptr || s->HoldsOnlyFiniteValues(); };
    if (!finite(set1) || !finite(set2)) return FILER_BAD_ARGS;
    rows = set1 != nullptr ? set1->RowsHeld() : set2->RowsHeld();
    return FILER_SUCCESS;
}

// Refuses a row count the file cannot possibly hold before anything is made for it.
void CheckRowsFit(std::istream& in, const std::string& fileName, int64_t rows, const Shape& shape) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec) return;
    const auto here = in.tellg();
    if (here < 0) return;
    const int64_t left = static_cast<int64_t>(size) - static_cast<int64_t>(here);
    if (rows > 0 && rows > left / shape.MinRowBytes())
        throw FileTools::Error("More rows declared than the file holds", &in);
}

} // namespace

// ---- reading ----------------------------------------------------------------

int Filer::ReadHeader(std::istream& in, std::string_view blockdef, Header& header, Token& next) {
    header = Header{};
    int stage = 0; // the count tags must come in order: Inputs 1, ExpectedOutputs 2, ...
    Token t = ReadToken(blockdef, in);
    while (t.type == TOKEN_TAG) {
        if (t.open) return FILER_BAD_HEADER;
        const long v = EqualsNoCase(t.value, "Labels") ? -1 : ParseInteger(in, t.value);
        if (v > INT32_MAX || v < INT32_MIN) return FILER_BAD_HEADER;
        if (EqualsNoCase(t.name, "Rows")) {
            if (v < 0) HeaderFault("Negative row count");
            header.rows = v;
        } else if (EqualsNoCase(t.name, "Inputs") && stage < 1) {
            if (v < 0) HeaderFault("No labels in inputs");
            header.inputs = v;
            stage = 1;
        } else if (EqualsNoCase(t.name, "ExpectedOutputs") && stage < 2) {
            header.expectedOutputs = v;
            stage = 2;
        } else if (EqualsNoCase(t.name, "GeneratedOutputs") && stage < 3) {
            header.generatedOutputs = v;
            stage = 3;
        } else if (EqualsNoCase(t.name, "Error") && stage < 4) {
            if (v < 0) HeaderFault("Negative error count");
            header.error = v;
            stage = 4;
        } else {
            return FILER_BAD_HEADER;
        }
        t = ReadToken(blockdef, in);
    }
    next = std::move(t);
    return FILER_SUCCESS;
}

TLabelList Filer::ReadLabelList(std::istream& in) {
    std::string_view word = ReadWordView(in);
    if (word.empty()) throw Error("Unexpected end of file", &in);
    if (word != "[") throw Error("Label list expected", &in);
    TLabelList list;
    word = ReadWordView(in);
    if (word == "]") return list;
    for (;;) {
        if (word.empty()) throw Error("Unexpected end of file", &in);
        Token t = TokenFromWord(word, {}, in, true);
        list.AppendLabel(t.name, t.type == TOKEN_TAG ? ParseNumber(in, t.value) : 1.0);
        if (!t.open) return list;
        word = ReadWordView(in);
    }
}

namespace {

// Blanks between number words as the writers put them; any other byte
// leaves the word to the general reader.
inline bool PlainBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ','; }

// Exact powers of ten as doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal (digits, optionally a point and more digits) of at most 19
// digits whose digit string fits 2^53 and has at most 22 after the point:
// the digits' integer and the power of ten are exact doubles, so their
// quotient is rounded once, to the double std::from_chars gives. Returns the
// end of the number, or null for anything else.
inline const char* ShortDecimal(const char* p, const char* end, double& value) {
    uint64_t m = 0;
    int digits = 0, decimals = 0;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++digits) m = m * 10 + (*p - '0');
    if (p < end && *p == '.')
        for (++p; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++digits, ++decimals) m = m * 10 + (*p - '0');
    if (digits == 0 || digits > 19 || decimals > 22 || m > (uint64_t{1} << 53)) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) return nullptr;
    value = static_cast<double>(m) / kPow10[decimals];
    return p;
}

// A number word read in place, as ReadNumberWord reads it, when the word lies
// whole in the block and is a number ended by a plain blank (the common case);
// false otherwise, having taken only plain blanks, and the general reader
// reads the word: comments, brackets, a number with more after it, a block's
// end, unusual bytes.
inline bool NumberInPlace(BlockFile& file, double& value) {
    const char* p = file.Next();
    const char* const end = file.End();
    while (p < end && PlainBlank(*p)) ++p;
    file.Take(p);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    double v = 0;
    const char* stop = ShortDecimal(p, end, v);
    if (!stop) {
        const auto r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec != std::errc()) return false;
        stop = r.ptr;
    }
    if (stop == end || !PlainBlank(*stop)) return false;
    value = negative ? -v : v;
    file.Take(stop + 1);
    return true;
}

// Reads n rows in the order the writer puts them: set 1's inputs, its outputs
// or label list, set 2's first values or label list, set 2's errors.
void ReadRows(Filer& filer, BlockFile& file, std::string_view dataName, int32_t n, const Shape& s, Data* set1,
              Data* set2) {
    // No rows, no row buffers: the column counts of an empty set are not bounded by its size.
    if (n <= 0) return;
    std::istream& in = file.Stream();
    std::vector<double> a(static_cast<size_t>(s.in1)), b(static_cast<size_t>(s.out1));
    std::vector<double> c(static_cast<size_t>(s.in2)), d(static_cast<size_t>(s.out2));
    auto read = [&](std::vector<double>& v) {
        for (double& x : v) {
            if (!NumberInPlace(file, x)) x = filer.ReadNumberWord(dataName, in);
            // 1e999 would be kept as infinity, which no file can hold: refused where it enters.
            if (!std::isfinite(x)) throw FileTools::Error("Number out of range", &in);
        }
    };
    TLabelList l1, l2;
    for (int32_t r = 0; r < n; ++r) {
        read(a);
        if (s.lab1) l1 = filer.ReadLabelList(in);
        read(b);
        if (s.lab2) l2 = filer.ReadLabelList(in);
        read(c);
        read(d);
        if (set1 != nullptr) set1->AddRow(a.data(), b.data(), s.lab1 ? &l1 : nullptr);
        if (set2 != nullptr) set2->AddRow(c.data(), d.data(), s.lab2 ? &l2 : nullptr);
    }
}

void MakeSets(const Shape& s, int32_t rows, std::unique_ptr<Data>& set1, std::unique_ptr<Data>& set2) {
    if (s.has1) set1 = std::make_unique<Data>(rows, s.in1, s.out1, s.lab1);
    if (s.has2) set2 = std::make_unique<Data>(rows, s.in2, s.out2, s.lab2);
}

} // namespace

int Filer::ReadFile(const std::string& fileName, std::unique_ptr<Data>& set1, std::unique_ptr<Data>& set2) {
    set1.reset();
    set2.reset();
    BlockFile file;
    if (!file.Open(fileName)) return FILER_CANNOT_OPEN;
    std::istream& in = file.Stream();
    const std::string dataSetName = ExpectBlockStart(ReadToken({}, in), in, "DATASET");
    Header h;
    Token next;
    if (ReadHeader(in, dataSetName, h, next) != FILER_SUCCESS) return FILER_BAD_HEADER;
    if (h.rows < 0) return FILER_BAD_HEADER; // no Rows tag
    const std::string dataName = ExpectBlockStart(next, in, "DATA");
    const Shape shape = ShapeOf(h);
    if (!shape.has1 && !shape.has2) return FILER_BAD_HEADER; // defines no set
    CheckRowsFit(in, fileName, h.rows, shape);
    const auto rows = static_cast<int32_t>(h.rows);
    MakeSets(shape, rows, set1, set2);
    ReadRows(*this, file, dataName, rows, shape, set1.get(), set2.get());
    ExpectEndTag(ReadToken(dataName, in), in);
    ExpectEndTag(ReadToken(dataSetName, in), in);
    ExpectEndTag(ReadToken({}, in), in);
    return FILER_SUCCESS;
}

int Filer::ReadDataFile(const std::string& fileName, std::unique_ptr<Data>& set) {
    std::unique_ptr<Data> second;
    int r = ReadFile(fileName, set, second);
    if (r == FILER_SUCCESS && second) return FILER_BAD_HEADER;
    return r;
}

int Filer::ReadDataFile(const std::string& fileName, std::unique_ptr<Data>& set1, std::unique_ptr<Data>& set2,
                        std::unique_ptr<TKQstructure> /*options*/) {
    return ReadFile(fileName, set1, set2);
}

int Filer::ReadDataBlock(const std::string& fileName, int64_t& offset, int32_t n, std::unique_ptr<Data>& set1,
                         std::unique_ptr<Data>& set2) {
    set1.reset();
    set2.reset();
    if (n < 0 || offset < 0) return FILER_BAD_ARGS;
    BlockFile file;
    if (!file.Open(fileName)) return FILER_CANNOT_OPEN;
    std::istream& in = file.Stream();
    const std::string dataSetName = ExpectBlockStart(ReadToken({}, in), in, "DATASET");
    Header h;
    Token next;
    if (ReadHeader(in, dataSetName, h, next) != FILER_SUCCESS || h.rows < 0) return FILER_BAD_HEADER;
    const std::string dataName = ExpectBlockStart(next, in, "DATA");
    const Shape shape = ShapeOf(h);
    if (!shape.has1 && !shape.has2) return FILER_BAD_HEADER;
    const std::streamoff start = in.tellg();
    if (start < 0) return FILER_CANNOT_OPEN;
    if (!in.seekg(start + offset)) return FILER_CANNOT_OPEN;
    CheckRowsFit(in, fileName, n, shape);
    MakeSets(shape, n, set1, set2);
    ReadRows(*this, file, dataName, n, shape, set1.get(), set2.get());
    const std::streamoff end = in.tellg();
    if (end < 0) return FILER_CANNOT_OPEN;
    offset = end - start;
    return FILER_SUCCESS;
}

int Filer::ReadDataBlock(const std::string& fileName, int64_t& offset, int32_t n, std::unique_ptr<Data>& set1) {
    std::unique_ptr<Data> second;
    return ReadDataBlock(fileName, offset, n, set1, second);
}

std::unique_ptr<TKQstructure> Filer::ProbeFile(const std::string& fileName) {
    BlockFile file;
    if (!file.Open(fileName)) return MakeError("file-read-error");
    std::istream& in = file.Stream();
    const std::string name = ExpectBlockStart(ReadToken({}, in), in);
    if (EqualsNoCase(name, "DataSet")) {
        Header h;
        Token next;
        if (ReadHeader(in, name, h, next) != FILER_SUCCESS) return MakeError("bad-header");
        auto rec = std::make_unique<TKQstructure>("data");
        rec->SetLong("rows", h.rows);
        rec->SetLong("inputs", h.inputs);
        rec->SetLong("actual-outputs", h.expectedOutputs);
        rec->SetLong("calc-outputs", h.generatedOutputs);
        rec->SetLong("errors", h.error);
        return rec;
    }
    // The network file opens with NeuralNetwork; Network is the older name.
    if (EqualsNoCase(name, "Network") || EqualsNoCase(name, "NeuralNetwork"))
        return std::make_unique<TKQstructure>("network");
    auto rec = MakeError("unknown-header");
    rec->SetString("header", name);
    return rec;
}

// ---- writing ----------------------------------------------------------------

void Filer::WriteLabelList(std::ostream& out, const TLabelList& list) {
    OutBuffer buf(out);
    buf.Labels(list);
}

int Filer::WriteHeader(std::ostream& out, long inputs, long expectedOutputs, long generatedOutputs, long error,
                       long rows) {
    if (rows < 0) return FILER_BAD_ARGS;
    auto count = [](long v) { return v == -1 ? std::string("Labels") : FormatInteger(v); };
    WriteFormatVersion(out);
    WriteBlockStart(out, "DataSet", true);
    WriteInteger(out, "Rows", rows, true);
    WriteInteger(out, "Inputs", inputs, true);
    WriteString(out, "ExpectedOutputs", count(expectedOutputs), true);
    WriteString(out, "GeneratedOutputs", count(generatedOutputs), true);
    WriteInteger(out, "Error", error, true);
    WriteNewLine(out);
    WriteBlockStart(out, "Data", true);
    return FILER_SUCCESS;
}

int Filer::AppendRows(std::ostream& out, const Data* set1, const Data* set2, std::unique_ptr<TKQstructure>) {
    int32_t rows = 0;
    if (int r = CheckSets(set1, set2, rows); r != FILER_SUCCESS) return r;
    OutBuffer buf(out);
    for (int32_t k = 0; k < rows; ++k) {
        if (set1 != nullptr) {
            const int32_t slot = set1->SlotOfAge(k);
            buf.Numbers(set1->InputsOf(slot), set1->InputCount());
            buf.Append("  ");
            if (set1->IsLabelled())
                buf.Labels(*set1->LabelsOf(slot));
            else
                buf.Numbers(set1->OutputsOf(slot), set1->OutputCount());
        } else {
            buf.Append("  ");
        }
        if (set2 != nullptr) {
            const int32_t slot = set2->SlotOfAge(k);
            buf.Append("  ");
            if (set2->IsLabelled())
                buf.Labels(*set2->LabelsOf(slot));
            else
                buf.Numbers(set2->InputsOf(slot), set2->InputCount());
            buf.Append("  ");
            buf.Numbers(set2->OutputsOf(slot), set2->OutputCount());
        }
        buf.Append("\n");
    }
    return FILER_SUCCESS;
}

int Filer::AppendFooter(std::ostream& out) {
    WriteEndTag(out, "Data");
    WriteNewLine(out);
    WriteEndTag(out, "DataSet");
    return FILER_SUCCESS;
}

int Filer::WriteData(std::ostream& out, const Data* set1, const Data* set2, std::unique_ptr<TKQstructure>) {
    int32_t rows = 0;
    if (int r = CheckSets(set1, set2, rows); r != FILER_SUCCESS) return r;
    long inputs = 0, expected = 0, generated = 0, error = 0;
    if (set1 != nullptr) {
        inputs = set1->InputCount();
        expected = set1->IsLabelled() ? -1 : set1->OutputCount();
    }
    if (set2 != nullptr) {
        generated = set2->IsLabelled() ? -1 : set2->InputCount();
        error = set2->OutputCount();
    }
    WriteHeader(out, inputs, expected, generated, error, rows);
    AppendRows(out, set1, set2, nullptr);
    AppendFooter(out);
    return out ? FILER_SUCCESS : FILER_CANNOT_OPEN;
}

int Filer::WriteDataFile(const std::string& fileName, const Data* set1, const Data* set2,
                         std::unique_ptr<TKQstructure>) {
    int32_t rows = 0;
    if (int r = CheckSets(set1, set2, rows); r != FILER_SUCCESS) return r;
    SafeFileWriter file;
    if (!file.Open(fileName)) return FILER_CANNOT_OPEN;
    const int r = WriteData(file.Stream(), set1, set2, nullptr);
    if (r != FILER_SUCCESS && r != FILER_CANNOT_OPEN) return r;
    // A stream that failed fails the commit too, which keeps its reason.
    return file.Commit() && r == FILER_SUCCESS ? FILER_SUCCESS : FILER_CANNOT_OPEN;
}

int Filer::WriteHeaderFile(const std::string& fileName, long inputs, long expectedOutputs, long generatedOutputs,
                           long error, long rows) {
    if (rows < 0) return FILER_BAD_ARGS;
    SafeFileWriter file;
    if (!file.Open(fileName)) return FILER_CANNOT_OPEN;
    WriteHeader(file.Stream(), inputs, expectedOutputs, generatedOutputs, error, rows);
    return file.Commit() ? FILER_SUCCESS : FILER_CANNOT_OPEN;
}

int Filer::AppendRows(const std::string& fileName, const Data* set1, const Data* set2,
                      std::unique_ptr<TKQstructure>) {
    int32_t rows = 0;
    if (int r = CheckSets(set1, set2, rows); r != FILER_SUCCESS) return r;
    std::ofstream out(fileName, std::ios::out | std::ios::app | std::ios::binary);
    if (!out.is_open()) return FILER_CANNOT_OPEN;
    AppendRows(out, set1, set2, nullptr);
    out.close();
    return out.fail() ? FILER_CANNOT_OPEN : FILER_SUCCESS;
}

int Filer::AppendFooter(const std::string& fileName) {
    std::ofstream out(fileName, std::ios::out | std::ios::app | std::ios::binary);
    if (!out.is_open()) return FILER_CANNOT_OPEN;
    AppendFooter(out);
    out.close();
    return out.fail() ? FILER_CANNOT_OPEN : FILER_SUCCESS;
}

} // namespace nimbrel
