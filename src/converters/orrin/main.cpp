// Orrin: turns a flat numeric file into a data-set file; the shape comes
// from the command line.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "converters/common/ConverterMain.h"
#include "converters/common/TFlatFiler.h"
#include "converters/common/WordValues.h"
#include "nbcore/base/TException.h"

using namespace nimbrel;

namespace {

constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// The leading integer of an argument, 0 when it has none.
int64_t Count(const char* text) {
    int64_t v = 0;
    return LeadingInteger(text, v) ? v : 0;
}

int Convert(int argc, char** argv) {
    if (argc != 6) {
        Refuse("Usage: Orrin source_file.flat destination_file.zelk #rows #inputs #outputs");
        return 1;
    }
    const int64_t rows = Count(argv[3]), inputs = Count(argv[4]), outputs = Count(argv[5]);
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
