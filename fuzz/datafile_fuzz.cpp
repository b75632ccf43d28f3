// The data-set file reader: the sets, a block of rows and the probe.
// What it accepts must write out and read back unchanged.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/Filer.h"

using namespace nimbrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("in.dat", data, size);
    Filer filer;
    // The one-set reader is the two-set one with a check after it: reading
    // once covers both (each read costs a large buffer, so reads are few).
    try {
        std::unique_ptr<Data> set1, set2;
        if (filer.ReadDataFile(path, set1, set2) == FILER_SUCCESS) fuzz::CheckDataRoundTrip(set1.get(), set2.get());
    } catch (const FileTools::Error&) {
    } catch (const TException&) {
    }
    try {
        int64_t offset = 0;
        std::unique_ptr<Data> set1, set2;
        if (filer.ReadDataBlock(path, offset, 2, set1, set2) == FILER_SUCCESS)
            filer.ReadDataBlock(path, offset, 1, set1, set2);
    } catch (const FileTools::Error&) {
    } catch (const TException&) {
    }
    try {
        filer.ProbeFile(path);
    } catch (const FileTools::Error&) {
    } catch (const TException&) {
    }
    return 0;
}
