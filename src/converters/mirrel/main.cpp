// Mirrel: turns an old data file into a data-set file.
#include "converters/common/ConvertOldFile.h"

using namespace nimbrel;

namespace {

int Convert(int argc, char** argv) {
    return ConvertOldFile<TNBDataFileInfo>(argc, argv, "Usage: Mirrel OldFileName NewFileName");
}

} // namespace

int main(int argc, char** argv) { return RunConverter(Convert, argc, argv); }
