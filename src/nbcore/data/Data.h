#pragma once
// The data set: a fixed number of row slots, each holding double inputs and
// outputs and, in a labelled set, a label list. Appending to a full set
// overwrites the oldest row, so a set can serve as a sliding window.
//
// Slots fill in order 0, 1, 2, ...; once full, each new row replaces the
// oldest. A row index is a slot index; it is valid when the slot holds a row.
// Age k (0 = oldest) maps to a slot through SlotOfAge(), which is how readers
// that want the rows oldest first address them.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "nbcore/data/TLabel.h"
#include "nbcore/data/ValueArray.h"

namespace nimbrel {

class TDataManip;

// Largest total storage of one data set; larger requests are refused before
// anything is allocated.
constexpr int64_t DATA_MAX_BYTES = int64_t{4} << 30;

class Data {
public:
    // An empty set with capacity zero-filled slots. Refuses negative counts
    // and sizes beyond DATA_MAX_BYTES ("Bad Parameter", "Data::Data").
    // Capacity 0 is allowed: such a set holds nothing and refuses rows.
    Data(int32_t capacity, int32_t inputs, int32_t outputs, bool labelled);
    virtual ~Data();
    // Bytes a set of that shape holds before any label is added (negative
    // counts give 0), so that callers can check a size before making the set.
    static int64_t StorageBytes(int32_t capacity, int32_t inputs, int32_t outputs, bool labelled);
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // Deep copy: values, labels, rows held, first, last, cursor, counter, selections.
    std::unique_ptr<Data> Clone() const;

    // Appends capacity rows of zeros without labels: afterwards the set is full.
    void ZeroAllRows();
    // The "resetdata" command: the next row read is the oldest.
    void ResetData() { MbrNdxCursor = MbrNdxLast; }
    // The "purgedata" command: zeros everywhere, no rows held.
    void PurgeData();

    // --- shape and state ---
    int32_t Capacity() const { return MbrNdxRows; }
    int32_t RowsHeld() const { return MbrNdxDataRows; }
    int32_t InputCount() const { return MbrIntInputs; }
    int32_t OutputCount() const { return MbrIntOutputs; }
    bool IsLabelled() const { return MbrBlnLabelled; }
    bool IsEmpty() const { return MbrNdxDataRows == 0; }
    int32_t First() const { return MbrNdxFirst; }
    int32_t Last() const { return MbrNdxLast; }
    int32_t Cursor() const { return MbrNdxCursor; }
    // Increased by every change of a row; wraps around.
    uint32_t ChangeCounter() const { return MbrLngChanges; }

    bool IsValidRow(int32_t row) const {
        return row >= 0 && row < MbrNdxRows &&
               (MbrNdxDataRows == MbrNdxRows || row < MbrNdxDataRows);
    }
    // Slot of the row of age k (0 = oldest, RowsHeld() - 1 = newest); k must be valid.
    int32_t SlotOfAge(int32_t k) const {
        int32_t slot = MbrNdxDataRows < MbrNdxRows ? k : MbrNdxFirst + k;
        return slot >= MbrNdxRows ? slot - MbrNdxRows : slot;
    }
    // Calls f(slot) for every row held, oldest first.
    template <class F>
    void ForEachRowOldestFirst(F&& f) const {
        for (int32_t k = 0; k < MbrNdxDataRows; ++k) f(SlotOfAge(k));
    }

    // Whether every input and output of the rows held is a finite number (no
    // reader takes "inf" or "nan", so a set holding one cannot be written).
    bool HoldsOnlyFiniteValues() const;

    // Fast unchecked access for hot loops: slot must be in 0..Capacity()-1.
    const double* InputsOf(int32_t slot) const {
        return MbrDyaValues.data() + static_cast<size_t>(slot) * static_cast<size_t>(MbrIntInputs);
    }
    const double* OutputsOf(int32_t slot) const {
        return MbrDyaValues.data() + MbrNdxOutputsAt + static_cast<size_t>(slot) * static_cast<size_t>(MbrIntOutputs);
    }
    // The slot's label list, or null in a set without labels.
    const TLabelList* LabelsOf(int32_t slot) const {
        return MbrBlnLabelled ? &MbrLabels[static_cast<size_t>(slot)] : nullptr;
    }

    // --- appending ---
    // Writes the row into the next slot (over the oldest in a full set). A part
    // given as null leaves the slot's values (or labels) as they are; labels
    // are ignored by a set without labels. inputs/outputs hold the set's counts.
    void AddRow(const double* inputs, const double* outputs, const TLabelList* labels);
    // n rows; inputs and outputs are n rows laid end to end, labels n lists (or null).
    void AddRows(const double* inputs, const double* outputs, int32_t n, const TLabelList* labels);

    // --- single values (row checked first, then the column) ---
    void GetInputDatum(int32_t row, int32_t column, double& value) const;
    void GetOutputDatum(int32_t row, int32_t column, double& value) const;
    double GetInputDatum(int32_t row, int32_t column) const;
    double GetOutputDatum(int32_t row, int32_t column) const;
    void SetInputDatum(int32_t row, int32_t column, double value);
    void SetOutputDatum(int32_t row, int32_t column, double value);

    // --- whole rows (row checked) ---
    void SetRow(int32_t row, const double* inputs, const double* outputs, const TLabelList* labels);
    void GetInputRow(int32_t row, double* values) const;
    void GetOutputRow(int32_t row, double* values) const;
    // Only the given columns, in the given order (each checked).
    void GetInputRow(int32_t row, std::span<const int32_t> columns, double* values) const;
    void GetOutputRow(int32_t row, std::span<const int32_t> columns, double* values) const;
    // Rows from, from + 1, ... up to min(to, last), end to end; count their number.
    // An invalid from gives count 0 and "Data Block Fault".
    void GetBlock(std::vector<double>& inputs, std::vector<double>& outputs, int32_t from, int32_t to,
                  int32_t& count) const;

    // --- labels (row checked; changes need a labelled set) ---
    // The row's own list, or null when the set is not labelled.
    const TLabelList* GetLabels(int32_t row) const;
    void SetLabels(int32_t row, const TLabelList* labels); // null removes them
    void ClearLabels(int32_t row);
    void AppendLabel(int32_t row, double value, std::string_view name);

    // --- cursor and selections ---
    // The row under the cursor through the selections; null outputs are not
    // written. labels (if given) receives the row's own list, or null when
    // the set is not labelled. An empty set is refused.
    void GetCurrentRow(double* inputs, double* outputs, const TLabelList** labels) const;
    // Moves the cursor one row on (oldest after newest), then reads as GetCurrentRow.
    virtual void GetNextRow(double* inputs, double* outputs, const TLabelList** labels);
    void StepCursor();

    // Selection indexes are checked against the column counts.
    void SetInputSelection(std::span<const int32_t> indexes);
    void GetInputSelection(int32_t& count, std::vector<int32_t>& indexes) const;
    void SetSelection(std::span<const int32_t> inputIndexes, std::span<const int32_t> outputIndexes);
    void ClearSelections();
    bool HasInputSelection() const { return MbrBlnInputSelection; }
    bool HasOutputSelection() const { return MbrBlnOutputSelection; }
    // Number of input (output) values a cursor read writes.
    int32_t ReadInputCount() const;
    int32_t ReadOutputCount() const;

private:
    friend class TDataManip;

    double* MutableInputsOf(int32_t slot) {
        return MbrDyaValues.data() + static_cast<size_t>(slot) * static_cast<size_t>(MbrIntInputs);
    }
    double* MutableOutputsOf(int32_t slot) {
        return MbrDyaValues.data() + MbrNdxOutputsAt + static_cast<size_t>(slot) * static_cast<size_t>(MbrIntOutputs);
    }
    void WriteSlot(int32_t slot, const double* inputs, const double* outputs, const TLabelList* labels);
    void CheckRow(int32_t row, const char* where) const;
    // Marks a new set as holding its slots 0..n-1 oldest first, counting n
    // changes (for sets the data tools fill directly).
    void MarkRowsHeld(int32_t n);

    // The inputs (capacity x inputs, slot by slot), then from MbrNdxOutputsAt
    // the outputs (capacity x outputs): one block, so a set's values take
    // one allocation and as few fresh pages as they can.
    ValueArray MbrDyaValues;
    size_t MbrNdxOutputsAt = 0;
    TLabelLists MbrLabels;  // one per slot when labelled, else empty
    int32_t MbrNdxRows = 0;             // capacity
    int32_t MbrNdxDataRows = 0;         // rows held
    int32_t MbrIntInputs = 0;
    int32_t MbrIntOutputs = 0;
    bool MbrBlnLabelled = false;
    int32_t MbrNdxFirst = 0;
    int32_t MbrNdxLast = 0;
    uint32_t MbrLngChanges = 0;
    int32_t MbrNdxCursor = 0;
    bool MbrBlnInputSelection = false;
    bool MbrBlnOutputSelection = false;
    std::vector<int32_t> MbrInputSelection;
    std::vector<int32_t> MbrOutputSelection;
};

} // namespace nimbrel
