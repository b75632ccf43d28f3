// Mirrel: turns an old data file into a data-set file.
#include <memory>

#include "converters/common/ConverterMain.h"
#include "converters/common/TNBDataFiler.h"
#include "nbcore/base/TException.h"

using namespace nimbrel;

namespace {

int Convert(int argc, char** argv) {
    if (argc != 3) {
        Refuse("Usage: Mirrel OldFileName NewFileName");
        return 1;
    }
    std::unique_ptr<Data> set;
    std::unique_ptr<TNBDataFileInfo> info;
    uint64_t ignored = 0;
    try {
        TNBDataFiler::LoadData(argv[1], set, info, &ignored);
    } catch (const TException& e) {
        Refuse(e.detail);
        return 1;
    }
    WarnIgnoredWords(ignored);
    return WriteDataSetFile(argv[2], *set) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) { return RunConverter(Convert, argc, argv); }
