// Orrin: turns a flat numeric file into a data-set file; the shape comes
// from the command line.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "converters/common/ConverterMain.h"
#include "converters/common/TFlatFiler.h"
#include "converters/common/WordValues.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/base/TException.h"

using namespace nimbrel;

namespace {

constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// A count argument as a whole number; none when it is not one. Digits
// beyond 64 bits saturate (and are refused as too large).
std::optional<int64_t> WholeCount(const char* text) {
    long v = 0;
    switch (ReadIntegerValue(text, v)) {
    case ValueRead::Ok:
        return v;
    case ValueRead::OutOfRange: {
        int64_t saturated = 0;
        LeadingInteger(text, saturated);
        return saturated;
    }
    case ValueRead::NotNumber:
    case ValueRead::NotInteger:
        break;
    }
    return std::nullopt;
}

int Convert(int argc, char** argv) {
    if (argc != 6) {
        Refuse("Usage: Orrin source_file.flat destination_file.zelk #rows #inputs #outputs");
        return 1;
    }
    // A number of rows with no number at all is 0 rows, refused below as it
    // always was; any other count that is not whole ("1e3", "2.5", "3x") is
    // refused rather than cut to its leading digits.
    const char* const names[] = {"rows", "inputs", "outputs"};
    int64_t counts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const char* text = argv[3 + i];
        const std::optional<int64_t> count = WholeCount(text);
        double leading = 0;
        if (!count && (i > 0 || ScanDouble(text, leading))) {
            Refuse(std::string("Number of ") + names[i] + " must be a whole number: " + text);
            return 1;
        }
        counts[i] = count.value_or(0);
    }
    const int64_t rows = counts[0], inputs = counts[1], outputs = counts[2];
    if (rows < 1) {
        Refuse("Number of rows must be > 0");
        return 1;
    }
    if (inputs < 0 || outputs < 0) {
        Refuse(inputs < 0 ? "Number of inputs must be >= 0" : "Number of outputs must be >= 0");
        return 1;
    }
    if (rows > kMaxCount || inputs > kMaxCount || outputs > kMaxCount) {
        Refuse("Number of rows, inputs or outputs too large");
        return 1;
    }
    if (inputs + outputs == 0) {
        Refuse("Number of inputs plus outputs must be > 0");
        return 1;
    }
    std::unique_ptr<Data> set;
    try {
        TFlatFiler::LoadData(argv[1], set, static_cast<int32_t>(rows), static_cast<int32_t>(inputs),
                             static_cast<int32_t>(outputs));
    } catch (const TException& e) {
        Refuse(e.detail);
        Refuse(e.kind);
        Refuse(e.where);
        return 1;
    }
    return WriteDataSetFile(argv[2], *set) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) { return RunConverter(Convert, argc, argv); }
