// Nattle's reader of the old label files. What it reads must make a data-set
// file that reads back.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "converters/common/TNBDataFiler.h"
#include "nbcore/base/TException.h"

using namespace nimbrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("in.lbl", data, size);
    std::unique_ptr<Data> set;
    std::unique_ptr<TNBLabelFileInfo> info;
    TOldFileNotes notes;
    try {
        TNBDataFiler::LoadData(path, set, info, &notes);
    } catch (const TException&) {
        return 0;
    }
    fuzz::CheckDataRoundTrip(set.get(), nullptr);
    return 0;
}
