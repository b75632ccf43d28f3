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
#include <string_view>
#include <vector>

#include "converters/common/OldFileInfo.h"
#include "nbcore/data/Data.h"

namespace nimbrel {

class TWordReader;

// What a read converted other than as written, for the converter to tell.
struct TOldFileNotes {
    // A row value that is not wholly a number, and the value it was read as.
    struct Word {
        int64_t row;  // from 1
        std::string word;
        double value;
    };
    static constexpr size_t kListed = 10;

    uint64_t ignoredWords = 0;       // the words of an incomplete last row
    std::vector<Word> notNumbers;    // the first kListed such values
    uint64_t notNumberCount = 0;     // all of them

    void NoteNotNumber(int64_t row, std::string_view word, double value);
};

class TNBDataFiler {
public:
    // An old data file. notes (optional) receives what was not converted as
    // written. Throws TException on failure.
    static void LoadData(const std::string& fileName, std::unique_ptr<Data>& data,
                         std::unique_ptr<TNBDataFileInfo>& info, TOldFileNotes* notes = nullptr);
    // An old label file: a labelled set whose rows each hold their one label.
    static void LoadData(const std::string& fileName, std::unique_ptr<Data>& data,
                         std::unique_ptr<TNBLabelFileInfo>& info, TOldFileNotes* notes = nullptr);

    // The Min/Max table of a Nerix data file, after its heading.
    static void GetNerixFilerNormalisationInfo(TWordReader& in, TNBNerixDataFileInfo& info);

    // The old writers, kept for tests and for making old files. The rows go
    // out oldest first, values with 15 significant digits.
    static void SaveData(const std::string& fileName, const Data& data, const TNBDataFileInfo& info);
    static void SaveLabelData(const std::string& fileName, const Data& data, const TNBLabelFileInfo& info);
};

} // namespace nimbrel
