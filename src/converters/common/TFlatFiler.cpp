/*
 * Moves flat rows of numbers between a text file and a data set. Loading checks the shape, opens
 * the file, compares its size with the least the shape can take, and only then allocates the set
 * and fills it row by row. Saving formats rows straight into the output's buffer and finishes with
 * Commit, without which the file is not put into place.
 */
#include "converters/common/TFlatFiler.h"

#include <vector>

#include "converters/common/TOutFile.h"
#include "converters/common/TWordReader.h"
#include "converters/common/WordValues.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {

constexpr const char* kLoad = "TFlatFiler::LoadData";
constexpr const char* kRead = "TFlatFiler::ReadRows";

[[noreturn]] void TooFew(uint64_t needed, uint64_t found) {
    throw TException("Too few numbers in file: " + FormatInteger(static_cast<long>(needed)) + " needed, " +
                         FormatInteger(static_cast<long>(found)) + " found",
                     "File Error", kRead, nullptr);
}

} // namespace

void TFlatFiler::LoadData(const std::string& fileName, std::unique_ptr<Data>& data, int32_t rows, int32_t inputs,
                          int32_t outputs) {
    if (rows < 0 || inputs < 0 || outputs < 0)
        throw TException("Negative count", "Bad Parameter", kLoad, nullptr);
    TWordReader in(kRead);
    if (!in.Open(fileName)) throw TException("Unable to open file for input", "File Error", kLoad, nullptr);

    // Every number takes at least one character and a separator: a file too
    // short for them all is refused before the set is allocated.
    const uint64_t needed = static_cast<uint64_t>(rows) * (static_cast<uint64_t>(inputs) + static_cast<uint64_t>(outputs));
    // Three numbers need at least 5 bytes, as in "1 2 3": the last needs no separator, hence the -
    // 1. With counts limited to 31 bits, 2 * needed still fits in 64 bits. The words are counted
    // only for the message.
    if (needed > 0 && in.FileSize() < 2 * needed - 1) TooFew(needed, in.CountWords());

    auto set = std::make_unique<Data>(rows, inputs, outputs, false);
    ReadRows(in, *set, rows, inputs, outputs);
    // Handed over only after the last row, so a throw leaves the caller's set as it was.
    data = std::move(set);
}

void TFlatFiler::ReadRows(TWordReader& in, Data& out, int32_t rows, int32_t inputs, int32_t outputs) {
    if (rows < 0 || inputs < 0 || outputs < 0 || inputs != out.InputCount() || outputs != out.OutputCount())
        throw TException("Counts do not fit the data set", "Bad Parameter", kRead, nullptr);
    // Widened before adding, since two int32_t counts can sum past the int32_t range.
    const size_t width = static_cast<size_t>(inputs) + static_cast<size_t>(outputs);
    std::vector<double> row(width);
    std::string_view w;
    for (int32_t r = 0; r < rows; ++r) {
        for (size_t j = 0; j < width; ++j) {
            // Complete rows times width plus the position in this row: running out at r = 2, j = 1
            // with width 3 reports 7 found.
            if (!in.Next(w)) TooFew(static_cast<uint64_t>(rows) * width, static_cast<uint64_t>(r) * width + j);
            if (!WholeDouble(w, row[j]))
                throw TException("Not a number in row " + FormatInteger(int64_t{r} + 1) + ": " + std::string(w),
                                 "File Error", kRead, nullptr);
        }
        // A side without columns is passed as null; the outputs start right behind the inputs in
        // the shared row buffer.
        out.AddRow(inputs > 0 ? row.data() : nullptr, outputs > 0 ? row.data() + inputs : nullptr, nullptr);
    }
}

void TFlatFiler::WriteRows(TOutFile& out, const Data& data) {
    std::string& s = out.Buffer();
    const int32_t n = data.InputCount(), m = data.OutputCount();
    data.ForEachRowOldestFirst([&](int32_t slot) {
        const double* in = data.InputsOf(slot);
        for (int32_t i = 0; i < n; ++i) {
            AppendG(s, in[i], 9);
            s += ' ';
        }
        const double* o = data.OutputsOf(slot);
        for (int32_t i = 0; i < m; ++i) {
            AppendG(s, o[i], 9);
            s += ' ';
        }
        s += '\n';
        // Appending through the reference bypasses the size check in Append, so each row ends with
        // this one.
        out.MaybeFlush();
    });
}

void TFlatFiler::SaveData(const std::string& fileName, const Data& data) {
    TOutFile out("TFlatFiler::SaveData");
    if (!out.Open(fileName)) throw TException("Unable to open file", "File Error", "TFlatFiler::SaveData", nullptr);
    WriteRows(out, data);
    out.Commit();
}

} // namespace nimbrel
