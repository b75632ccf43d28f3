#pragma once
// Reader and writer of flat numeric files: numbers separated by white space,
// row after row, each row's inputs first. The shape comes from the caller.
#include <cstdint>
#include <memory>
#include <string>

#include "nbcore/data/Data.h"

namespace nimbrel {

class TWordReader;
class TOutFile;

class TFlatFiler {
public:
    // Reads rows x (inputs + outputs) numbers into a new set. Throws
    // TException when the file cannot be opened, holds a word that is not a
    // number where one is due, or holds too few numbers. Numbers after the
    // last one needed are not read.
    static void LoadData(const std::string& fileName, std::unique_ptr<Data>& data, int32_t rows, int32_t inputs,
                         int32_t outputs);
    static void ReadRows(TWordReader& in, Data& out, int32_t rows, int32_t inputs, int32_t outputs);

    // One line per row held, oldest first, values with 9 significant digits.
    static void SaveData(const std::string& fileName, const Data& data);
    static void WriteRows(TOutFile& out, const Data& data);
};

} // namespace nimbrel
