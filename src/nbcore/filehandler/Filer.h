#pragma once
// The data-set file: one set (training data: inputs and outputs or a label
// list per row) or two sets of the same row count (recall data: generated
// outputs or labels, and errors), in the bracketed tag syntax:
//
//   [FormatVersion = 1.0]
//
//   [DataSet]
//   [Rows = 2]
//   [Inputs = 2]
//   [ExpectedOutputs = 1]        (or Labels)
//   [GeneratedOutputs = 0]       (or Labels)
//   [Error = 0]
//
//   [Data]
//   0.5 1   0.25
//   ...
//   [~Data]
//
//   [~DataSet]
//
// A file holds the rows a set holds, oldest first, so a wrapped set reads
// back in the same order; the row count is the number of rows held.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "nbcore/base/TKQstructure.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/FileTools.h"

namespace nimbrel {

// Result codes of the data-set file operations.
constexpr int FILER_SUCCESS = 0;
constexpr int FILER_CANNOT_OPEN = -81; // the file cannot be opened, read or written
constexpr int FILER_BAD_HEADER = -82;  // unusable header, or two sets where one was asked for
constexpr int FILER_BAD_ARGS = -83;    // nothing to write, or sets that cannot share a file

class Filer : public FileTools {
public:
    // The five counts of a header as read; -1 stands for Labels (and for an absent Rows).
    struct Header {
        long inputs = 0;
        long expectedOutputs = 0;
        long generatedOutputs = 0;
        long error = 0;
        long rows = -1;
    };

    // One set: 0; -81; -82 (also when the file holds a second set: set 1 is
    // still handed over). Reader faults throw FileTools::Error or TException;
    // a set made before the fault is left in the out-argument.
    int ReadDataFile(const std::string& fileName, std::unique_ptr<Data>& set);
    // Two sets; each out-argument is null when its set is absent.
    int ReadDataFile(const std::string& fileName, std::unique_ptr<Data>& set1, std::unique_ptr<Data>& set2,
                     std::unique_ptr<TKQstructure> options = nullptr);

    // Writes beside the target and renames into place: 0; -81 (cannot create,
    // write or replace; the old file stays); -83 (see WriteData).
    int WriteDataFile(const std::string& fileName, const Data* set1, const Data* set2,
                      std::unique_ptr<TKQstructure> options = nullptr);
    // 0, or -83 with nothing written: no set, two sets with different row
    // counts, values where a label list stands (a labelled set 1 with outputs,
    // a labelled set 2 with first columns), or sets with no columns at all.
    int WriteData(std::ostream& out, const Data* set1, const Data* set2,
                  std::unique_ptr<TKQstructure> options = nullptr);

    // After the DataSet block start: reads the header tags; next receives the
    // first token that is not a tag. 0, or -82 for a tag with several items,
    // an unknown, repeated or misplaced tag, or a count beyond 32 bits.
    int ReadHeader(std::istream& in, std::string_view blockdef, Header& header, Token& next);
    // Format version line through the Data block start; -83 when rows < 0.
    int WriteHeader(std::ostream& out, long inputs, long expectedOutputs, long generatedOutputs, long error,
                    long rows);

    // Incremental writing: header file, rows appended, footer appended.
    int WriteHeaderFile(const std::string& fileName, long inputs, long expectedOutputs, long generatedOutputs,
                        long error, long rows);
    int AppendRows(std::ostream& out, const Data* set1, const Data* set2,
                   std::unique_ptr<TKQstructure> options = nullptr);
    int AppendRows(const std::string& fileName, const Data* set1, const Data* set2,
                   std::unique_ptr<TKQstructure> options = nullptr);
    int AppendFooter(std::ostream& out);
    int AppendFooter(const std::string& fileName);

    // Block-wise reading: n rows from offset bytes into the data section;
    // offset is moved on past them. 0; -81; -82; -83 for a negative n or offset.
    int ReadDataBlock(const std::string& fileName, int64_t& offset, int32_t n, std::unique_ptr<Data>& set1,
                      std::unique_ptr<Data>& set2);
    int ReadDataBlock(const std::string& fileName, int64_t& offset, int32_t n, std::unique_ptr<Data>& set1);

    // What a file holds, without reading its rows: head "data" with rows,
    // inputs, actual-outputs, calc-outputs and errors; "network"; or "error"
    // with a type (file-read-error, bad-header, unknown-header).
    std::unique_ptr<TKQstructure> ProbeFile(const std::string& fileName);

    static void WriteLabelList(std::ostream& out, const TLabelList& list);
    TLabelList ReadLabelList(std::istream& in);

private:
    int ReadFile(const std::string& fileName, std::unique_ptr<Data>& set1, std::unique_ptr<Data>& set2);
};

} // namespace nimbrel
