#pragma once
// Reader and writer of the old data files (back-propagation, Kohonen and
// Nerix data files) and of the old label files. Only the rows carry over
// into a data set; the header goes into a file description.
//
// Every value of a row is one white-space separated word converted on its
// own (its leading number, 0 when it has none), so a bad word cannot shift
// the words after it. A last row counts when all its words are there, line
// end or not; the words of an incomplete last row are not converted.
#include <cstdint>
#include <memory>
#include <string>

#include "converters/common/OldFileInfo.h"
#include "nbcore/data/Data.h"

namespace nimbrel {

class TWordReader;

class TNBDataFiler {
public:
    // An old data file. ignoredWords (optional) receives the number of words
    // of an incomplete last row. Throws TException on failure.
    static void LoadData(const std::string& fileName, std::unique_ptr<Data>& data,
                         std::unique_ptr<TNBDataFileInfo>& info, uint64_t* ignoredWords = nullptr);
    // An old label file: a labelled set whose rows each hold their one label.
    static void LoadData(const std::string& fileName, std::unique_ptr<Data>& data,
                         std::unique_ptr<TNBLabelFileInfo>& info, uint64_t* ignoredWords = nullptr);

    // The Min/Max table of a Nerix data file, after its heading.
    static void GetNerixFilerNormalisationInfo(TWordReader& in, TNBNerixDataFileInfo& info);

    // The old writers, kept for tests and for making old files. The rows go
    // out oldest first, values with 15 significant digits.
    static void SaveData(const std::string& fileName, const Data& data, const TNBDataFileInfo& info);
    static void SaveLabelData(const std::string& fileName, const Data& data, const TNBLabelFileInfo& info);
};

} // namespace nimbrel
