// Orrin's reader of flat numeric files. The first input byte gives the shape
// the command line would (rows, inputs, outputs, each 0 to 7 or so); the rest
// is the file. What it reads must make a data-set file that reads back.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "converters/common/TFlatFiler.h"
#include "nbcore/base/TException.h"

using namespace nimbrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32_t rows = data[0] & 7, inputs = (data[0] >> 3) & 7, outputs = (data[0] >> 6) & 3;
    const std::string path = fuzz::WriteScratchFile("in.flat", data + 1, size - 1);
    std::unique_ptr<Data> set;
    try {
        TFlatFiler::LoadData(path, set, rows, inputs, outputs);
    } catch (const TException&) {
        return 0;
    }
    fuzz::CheckDataRoundTrip(set.get(), nullptr);
    return 0;
}
