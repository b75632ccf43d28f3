// Nattle: turns an old label file into a labelled data-set file.
#include "converters/common/ConvertOldFile.h"

using namespace nimbrel;

namespace {

int Convert(int argc, char** argv) {
    return ConvertOldFile<TNBLabelFileInfo>(argc, argv, "Usage: Nattle OldLabelFileName NewFileName");
}

} // namespace

int main(int argc, char** argv) { return RunConverter(Convert, argc, argv); }
