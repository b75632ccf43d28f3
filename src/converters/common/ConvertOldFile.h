#pragma once
// The body Mirrel and Nattle share: an old data or label file in, a one-set
// data-set file out. Info picks the old reader (TNBDataFileInfo for data
// files, TNBLabelFileInfo for label files).
#include <memory>

#include "converters/common/ConverterMain.h"
#include "converters/common/TNBDataFiler.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

template <class Info>
int ConvertOldFile(int argc, char** argv, const char* usage) {
    if (argc != 3) {
        Refuse(usage);
        return 1;
    }
    std::unique_ptr<Data> set;
    std::unique_ptr<Info> info;
    TOldFileNotes notes;
    try {
        TNBDataFiler::LoadData(argv[1], set, info, &notes);
    } catch (const TException& e) {
        Refuse(e.detail);
        return 1;
    }
    WarnNotes(notes);
    return WriteDataSetFile(argv[2], *set) ? 0 : 1;
}

} // namespace nimbrel
