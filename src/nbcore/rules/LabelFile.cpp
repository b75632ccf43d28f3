/*
 * Turns a TNetLabel into tagged text and back. Saving builds the whole text in memory first, and
 * the stream and path writers share that builder, so a label that cannot be written throws before
 * anything reaches the destination. Loading walks the same blocks in the same order: the counts in
 * StructureInfo size the object, then four name lists fill it. Writer and reader must be changed
 * together, since the reader expects each block and key by name.
 */
#include "nbcore/rules/LabelFile.h"

#include <cstdint>
#include <ostream>
#include <sstream>
#include <vector>

#include "nbcore/base/NumText.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/FileTools.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "nbcore/rules/FileWord.h"

namespace nimbrel {

namespace {

constexpr const char* kSaveWhere = "WriteNerixLabelFile";
constexpr const char* kLoadWhere = "LoadNerixLabelFile";

// Gives the readers' own checks one title and where-text; noreturn tells the compiler that nothing
// after the call runs.
[[noreturn]] void BadData(const std::string& detail) { throw TException(detail, "Bad File Data", kLoadWhere, nullptr); }

// ---- writing ----------------------------------------------------------------------

using Getter = const std::string* (TNetLabel::*)(int32_t) const;

// The count goes ahead of the block because ReadCounts sizes its vector from it and then reads
// exactly that many entries. Counts {3, 2} under the key Input give Input 0 with MF 3 and Input 1
// with MF 2.
void WriteCounts(std::ostream& out, const char* countKey, const char* block, const char* key, int32_t n,
                 const std::vector<int32_t>* counts) {
    FileTools::WriteInteger(out, countKey, n, true);
    FileTools::WriteBlockStart(out, block, true);
    for (int32_t i = 0; i < n; ++i) {
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteInteger(out, key, i, false);
        // Without a vector each entry gets MF 0, so the list still has the n entries the reader
        // expects.
        FileTools::WriteInteger(out, "MF", counts ? (*counts)[static_cast<size_t>(i)] : 0, false);
        FileTools::WriteCloseBracket(out, true, true);
    }
    FileTools::WriteEndTag(out, block);
    FileTools::WriteNewLine(out);
}

// Fetches name i through the member pointer, so one routine serves all four name lists. A throw
// leaves the block half written, so out should be a buffer that can be dropped, as in
// NerixLabelText.
void WriteNames(std::ostream& out, const TNetLabel& labels, const char* block, const char* key, int32_t n,
                Getter get) {
    FileTools::WriteBlockStart(out, block, true);
    for (int32_t i = 0; i < n; ++i) {
        const std::string* name = (labels.*get)(i);
        // An unnamed entry cannot be skipped: ReadNames wants exactly n entries.
        if (name == nullptr)
            throw TException(std::string(key) + " " + FormatInteger(i) + " has no label", "Bad Parameter", kSaveWhere,
                             nullptr);
        // A label such as a,b would break at the comma when read and put the following tokens out
        // of step.
        if (!IsFileWord(*name))
            throw TException("Label is not one word: " + *name, "Bad Parameter", kSaveWhere, nullptr);
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteInteger(out, key, i, false);
        FileTools::WriteString(out, "Label", *name, false);
        FileTools::WriteCloseBracket(out, true, true);
    }
    FileTools::WriteEndTag(out, block);
    FileTools::WriteNewLine(out);
}

// ---- reading -------------------------------------------------------------------------

// Each index of a list must occur once: a repeated one would leave another
// entry undefined.
class IndexTracker {
public:
    // A negative count would become a huge size in the cast; ReadCounts tests its n beforehand.
    IndexTracker(int32_t count, std::string what) : seen_(static_cast<size_t>(count)), what_(std::move(what)) {}
    // The index is compared as a long, before it is narrowed or used as a subscript. With count 3
    // the order 2, 0, 1 is accepted, while 2, 2 fails on the second call; count accepted calls
    // therefore cover every index.
    int32_t Take(long index) {
        if (index < 0 || index >= static_cast<long>(seen_.size())) BadData(what_ + " number out of bounds");
        if (seen_[static_cast<size_t>(index)]) BadData(what_ + " number repeated");
        seen_[static_cast<size_t>(index)] = true;
        return static_cast<int32_t>(index);
    }

private:
    std::vector<bool> seen_;
    std::string what_;
};

// "Inputs" and the InputMF list (or the output twins): the count and the
// membership-function count of every variable.
std::vector<int32_t> ReadCounts(FileTools& t, std::istream& in, const std::string& info, const char* countKey,
                                const char* block, const char* key, int64_t& sum) {
    const long n = FileTools::ExpectInteger(t.ReadToken(info, in), in, countKey);
    // Must precede the allocations below, whose size comes straight from the input.
    if (n < 0 || n > TNetLabel::kMaxCount) BadData(std::string("Number of ") + countKey + " out of range");
    const std::string blk = FileTools::ExpectBlockStart(t.ReadToken(info, in), in, block);
    std::vector<int32_t> counts(static_cast<size_t>(n));
    IndexTracker tracker(static_cast<int32_t>(n), key);
    sum = 0;
    for (long k = 0; k < n; ++k) {
        // Entries are read with no block open, so a list that ends early
        // reports its end tag as unexpected.
        const long index = FileTools::ExpectInteger(t.ReadToken({}, in), in, key);
        const long c = FileTools::ExpectInteger(t.ReadToken({}, in, true), in, "MF");
        // Throws on a bad or repeated index, so i can subscript counts below without another test.
        const int32_t i = tracker.Take(index);
        if (c < 0 || c > TNetLabel::kMaxCount) BadData("Membership function count out of range");
        sum += c;
        // Tested after each addition: the earlier sum and c are both at most kMaxCount, so the
        // 64-bit sum never passes twice that limit.
        if (sum > TNetLabel::kMaxCount) BadData("Too many membership functions");
        counts[static_cast<size_t>(i)] = static_cast<int32_t>(c);
    }
    // A list with more than n entries fails here, where the end tag is due.
    FileTools::ExpectEndTag(t.ReadToken(blk, in), in);
    return counts;
}

using Setter = void (TNetLabel::*)(int32_t, const std::string&);

// n comes from the counts read earlier, not from this list. Entries may come in any order, and as
// repeats are refused, a normal return means that each index was named once.
void ReadNames(FileTools& t, std::istream& in, const std::string& top, const char* block, const char* key, int32_t n,
               TNetLabel& labels, Setter set) {
    const std::string blk = FileTools::ExpectBlockStart(t.ReadToken(top, in), in, block);
    std::vector<bool> seen(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const long index = FileTools::ExpectInteger(t.ReadToken({}, in), in, key);
        std::string name = FileTools::ExpectString(t.ReadToken({}, in, true), in, "Label");
        // An index out of range fails in the setter; -1 stands in for one
        // beyond 32 bits so that it cannot wrap into range.
        const int32_t i = (index < 0 || index > INT32_MAX) ? -1 : static_cast<int32_t>(index);
        // The range test only guards the lookup in seen; an i outside it goes on to the setter,
        // which reports it.
        if (i >= 0 && i < n && seen[static_cast<size_t>(i)]) BadData(std::string(key) + " label repeated");
        (labels.*set)(i, name);
        // Marked after the setter has accepted i, because this subscript has no range test of its
        // own.
        seen[static_cast<size_t>(i)] = true;
    }
    FileTools::ExpectEndTag(t.ReadToken(blk, in), in);
}

} // namespace

// StructureInfo comes first because the loader needs its counts to build the object that takes the
// names. Exceptions from WriteNames pass through to the caller.
std::string NerixLabelText(const TNetLabel& labels) {
    std::ostringstream out;
    FileTools::WriteBlockStart(out, "NerixLabels", true);
    FileTools::WriteNewLine(out);
    FileTools::WriteBlockStart(out, "StructureInfo", true);
    FileTools::WriteNewLine(out);
    WriteCounts(out, "Inputs", "InputMF", "Input", labels.NumInputs(), labels.InputMFCounts());
    WriteCounts(out, "Outputs", "OutputMF", "Output", labels.NumOutputs(), labels.OutputMFCounts());
    FileTools::WriteEndTag(out, "StructureInfo");
    FileTools::WriteNewLine(out);
    WriteNames(out, labels, "InputLabels", "Input", labels.NumInputs(), &TNetLabel::GetInputName);
    WriteNames(out, labels, "InputMFLabels", "Condition", labels.NumConditions(), &TNetLabel::GetConditionName);
    WriteNames(out, labels, "OutputLabels", "Output", labels.NumOutputs(), &TNetLabel::GetOutputName);
    WriteNames(out, labels, "OutputMFLabels", "Action", labels.NumActions(), &TNetLabel::GetActionName);
    FileTools::WriteEndTag(out, "NerixLabels");
    // Calling str() on an rvalue lets the stream hand over its buffer instead of copying it.
    return std::move(out).str();
}

// A failed write shows only in the state of out.
void WriteNerixLabelFile(std::ostream& out, const TNetLabel& labels) {
    const std::string text = NerixLabelText(labels);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The text is built before the file is opened, so a bad label throws with the path untouched.
// False means that opening or committing failed.
bool WriteNerixLabelFile(const std::string& path, const TNetLabel& labels) {
    const std::string text = NerixLabelText(labels);
    SafeFileWriter file;
    if (!file.Open(path)) return false;
    file.Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    return file.Commit();
}

// Until StructureInfo has been read, a failure leaves out as it was; after that, out already holds
// the new object, which a failure in a name list leaves partly named.
void LoadNerixLabelFile(std::istream& in, std::unique_ptr<TNetLabel>& out) {
    FileTools t;
    const std::string top = FileTools::ExpectBlockStart(t.ReadToken({}, in), in, "NerixLabels");
    const std::string info = FileTools::ExpectBlockStart(t.ReadToken(top, in), in, "StructureInfo");
    int64_t conditions = 0, actions = 0;
    std::vector<int32_t> inputCounts = ReadCounts(t, in, info, "Inputs", "InputMF", "Input", conditions);
    std::vector<int32_t> outputCounts = ReadCounts(t, in, info, "Outputs", "OutputMF", "Output", actions);
    FileTools::ExpectEndTag(t.ReadToken(info, in), in);

    // Both sizes are taken before the vectors are moved from, as arguments are evaluated in no
    // fixed order and a moved-from vector could report 0.
    const auto numInputs = static_cast<int32_t>(inputCounts.size());
    const auto numOutputs = static_cast<int32_t>(outputCounts.size());
    out = std::make_unique<TNetLabel>(numInputs, std::move(inputCounts), numOutputs, std::move(outputCounts));
    TNetLabel& labels = *out;
    ReadNames(t, in, top, "InputLabels", "Input", numInputs, labels, &TNetLabel::SetInputName);
    ReadNames(t, in, top, "InputMFLabels", "Condition", labels.NumConditions(), labels, &TNetLabel::SetConditionName);
    ReadNames(t, in, top, "OutputLabels", "Output", numOutputs, labels, &TNetLabel::SetOutputName);
    ReadNames(t, in, top, "OutputMFLabels", "Action", labels.NumActions(), labels, &TNetLabel::SetActionName);
    FileTools::ExpectEndTag(t.ReadToken(top, in), in);
}

} // namespace nimbrel
