/*
 * Keeps a ring of row slots over one block of doubles: a shared slot writer stores values and
 * labels, and the append code moves the held count, first and last around it. Public row and
 * column arguments are checked before the block is touched, and a refused call throws through one
 * helper. Row changes raise a shared counter; cursor moves and selections do not. Sequential
 * reading steps the cursor first and then reads, so the cursor must be reset after the rows are in
 * for reading to begin at the oldest row.
 */
#include "nbcore/data/Data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {

// Since this never returns, callers use it as a guard and go on without an else branch.
[[noreturn]] void Fail(const char* detail, const char* where) {
    throw TException(detail, "Bad Parameter", where, nullptr);
}

// The count test matters for a set with no inputs or no outputs: its pointers may be null, and
// memcpy must not be given null even for zero bytes.
void CopyValues(double* to, const double* from, int32_t count) {
    if (count > 0) std::memcpy(to, from, static_cast<size_t>(count) * sizeof(double));
}

} // namespace

Data::Data(int32_t capacity, int32_t inputs, int32_t outputs, bool labelled) {
    if (capacity < 0 || inputs < 0 || outputs < 0) Fail("Invalid data set size", "Data::Data");
    // Sizes come from files and commands: check the total in 64 bits first.
    // (Both factors are below 2^32, so the product fits; compare before scaling.)
    const int64_t values = int64_t{capacity} * (int64_t{inputs} + int64_t{outputs});
    // The limit is 4 GiB / 8 = 536870912 values. A capacity of 1000000 with 500 inputs and 100
    // outputs needs 600000000 and is refused here, before anything is allocated.
    if (values > DATA_MAX_BYTES / int64_t{sizeof(double)}) Fail("Data set too large", "Data::Data");
    const int64_t bytes = values * int64_t{sizeof(double)} +
                          (labelled ? int64_t{capacity} * int64_t{sizeof(TLabelList)} : 0);
    // A second test is needed because the label lists come on top of values that may just fit by
    // themselves.
    if (bytes > DATA_MAX_BYTES) Fail("Data set too large", "Data::Data");
    // Outputs start after the inputs of all slots. With capacity 4, 3 inputs and 2 outputs they
    // start at 12, so slot 1 has its outputs at 12 + 1 * 2 = 14.
    MbrNdxOutputsAt = static_cast<size_t>(capacity) * static_cast<size_t>(inputs);
    MbrDyaValues = ValueArray(static_cast<size_t>(values));
    if (labelled) MbrLabels.resize(static_cast<size_t>(capacity));
    MbrNdxRows = capacity;
    MbrIntInputs = inputs;
    MbrIntOutputs = outputs;
    MbrBlnLabelled = labelled;
}

Data::~Data() = default;

// Unlike the constructor this does not throw, and it does not apply DATA_MAX_BYTES; the caller
// compares. For example, 100 rows of 3 inputs and 2 outputs without labels give 100 * 5 * 8 =
// 4000.
int64_t Data::StorageBytes(int32_t capacity, int32_t inputs, int32_t outputs, bool labelled) {
    if (capacity < 0 || inputs < 0 || outputs < 0) return 0;
    // The product fits (factors below 2^31 and 2^32); a size beyond any memory saturates.
    const int64_t values = int64_t{capacity} * (int64_t{inputs} + int64_t{outputs});
    // Dividing by 4 as well keeps the value bytes within a quarter of the 64-bit range, which
    // leaves room to add the label term without overflow.
    if (values > INT64_MAX / 4 / int64_t{sizeof(double)}) return INT64_MAX;
    return values * int64_t{sizeof(double)} + (labelled ? int64_t{capacity} * int64_t{sizeof(TLabelList)} : 0);
}

std::unique_ptr<Data> Data::Clone() const {
    // Built with capacity 0 so that no full-size arrays are made only to be replaced; the real
    // capacity is set below together with the arrays it describes.
    auto copy = std::make_unique<Data>(0, MbrIntInputs, MbrIntOutputs, MbrBlnLabelled);
    // Slots that hold no row are zero in both sets, so copying whole arrays is exact.
    copy->MbrDyaValues = MbrDyaValues;
    copy->MbrNdxOutputsAt = MbrNdxOutputsAt;
    copy->MbrLabels = MbrLabels;
    copy->MbrNdxRows = MbrNdxRows;
    copy->MbrNdxDataRows = MbrNdxDataRows;
    copy->MbrNdxFirst = MbrNdxFirst;
    copy->MbrNdxLast = MbrNdxLast;
    copy->MbrLngChanges = MbrLngChanges;
    copy->MbrNdxCursor = MbrNdxCursor;
    copy->MbrBlnInputSelection = MbrBlnInputSelection;
    copy->MbrBlnOutputSelection = MbrBlnOutputSelection;
    copy->MbrInputSelection = MbrInputSelection;
    copy->MbrOutputSelection = MbrOutputSelection;
    return copy;
}

void Data::ZeroAllRows() {
    // A set without row slots has nothing to zero; never build a row for it.
    if (MbrNdxRows == 0) return;
    const std::vector<double> zeroIn(static_cast<size_t>(MbrIntInputs), 0.0);
    const std::vector<double> zeroOut(static_cast<size_t>(MbrIntOutputs), 0.0);
    const TLabelList none;
    // Capacity appends touch each slot exactly once wherever the ring stands: with 3 of 5 slots
    // held they go to 3, 4, 0, 1, 2. The empty list, unlike null, also removes old labels.
    for (int32_t i = 0; i < MbrNdxRows; ++i) AddRow(zeroIn.data(), zeroOut.data(), &none);
}

// Zeroing must come first, because it appends rows and so moves the held count, first and last
// that are reset here. The change counter is not reset; it keeps the increase from those appends.
void Data::PurgeData() {
    ZeroAllRows();
    MbrNdxDataRows = 0;
    MbrNdxFirst = 0;
    MbrNdxLast = 0;
    MbrNdxCursor = 0;
}

// The slots must already be filled, since only the bookkeeping changes here. The result equals n
// appends to an empty set, so the counter also rises by n.
void Data::MarkRowsHeld(int32_t n) {
    NB_CHECK(n >= 0 && n <= MbrNdxRows && MbrNdxDataRows == 0);
    MbrNdxDataRows = n;
    MbrNdxFirst = 0;
    MbrNdxLast = n > 0 ? n - 1 : 0;
    MbrNdxCursor = 0;
    MbrLngChanges += static_cast<uint32_t>(n);
}

// Does no bounds check and leaves the counter and ring positions alone; callers do both. Because
// the labels go first, a failed label copy leaves the values as they were.
void Data::WriteSlot(int32_t slot, const double* inputs, const double* outputs, const TLabelList* labels) {
    // Copy the labels first: it is the only step that can fail.
    if (labels != nullptr && MbrBlnLabelled) {
        TLabelList& target = MbrLabels[static_cast<size_t>(slot)];
        // A caller may pass back the slot's own list, which then needs no copy.
        if (&target != labels) target = *labels;
    }
    if (inputs != nullptr) CopyValues(MutableInputsOf(slot), inputs, MbrIntInputs);
    if (outputs != nullptr) CopyValues(MutableOutputsOf(slot), outputs, MbrIntOutputs);
}

// With capacity 3, rows A, B, C take slots 0, 1, 2. Row D then wraps to slot 0, leaving first = 1
// and last = 0, so the age order is 1, 2, 0. The cursor is not moved by an append.
void Data::AddRow(const double* inputs, const double* outputs, const TLabelList* labels) {
    if (MbrNdxRows == 0) Fail("Data set has no row slots", "Data::AddRow");
    int32_t slot;
    if (MbrNdxDataRows < MbrNdxRows) {
        slot = MbrNdxDataRows;
    } else {
        slot = MbrNdxLast + 1 == MbrNdxRows ? 0 : MbrNdxLast + 1;
    }
    // Written before any bookkeeping, so if it throws, the counter, held count, first and last
    // still describe the set as it was.
    WriteSlot(slot, inputs, outputs, labels);
    ++MbrLngChanges;
    if (MbrNdxDataRows < MbrNdxRows) {
        ++MbrNdxDataRows;
        MbrNdxLast = MbrNdxDataRows - 1;
    } else {
        MbrNdxFirst = MbrNdxFirst + 1 == MbrNdxRows ? 0 : MbrNdxFirst + 1;
        MbrNdxLast = slot;
    }
}

// Rows go in one by one, so a failure part way keeps those already added, and n above the capacity
// leaves just the newest rows. A null part stays null for each row instead of being offset.
void Data::AddRows(const double* inputs, const double* outputs, int32_t n, const TLabelList* labels) {
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        AddRow(inputs ? inputs + k * static_cast<size_t>(MbrIntInputs) : nullptr,
               outputs ? outputs + k * static_cast<size_t>(MbrIntOutputs) : nullptr,
               labels ? labels + k : nullptr);
    }
}

void Data::CheckRow(int32_t row, const char* where) const {
    if (!IsValidRow(row)) Fail("Invalid Data Row", where);
}

void Data::GetInputDatum(int32_t row, int32_t column, double& value) const {
    CheckRow(row, "Data::GetInputDatum");
    if (column < 0 || column >= MbrIntInputs) Fail("Invalid Input Data Column", "Data::GetInputDatum");
    value = InputsOf(row)[column];
}

void Data::GetOutputDatum(int32_t row, int32_t column, double& value) const {
    CheckRow(row, "Data::GetOutputDatum");
    if (column < 0 || column >= MbrIntOutputs) Fail("Invalid Output Data Column", "Data::GetOutputDatum");
    value = OutputsOf(row)[column];
}

double Data::GetInputDatum(int32_t row, int32_t column) const {
    // Needs no initial value: the call below either sets it or throws.
    double v;
    GetInputDatum(row, column, v);
    return v;
}

double Data::GetOutputDatum(int32_t row, int32_t column) const {
    double v;
    GetOutputDatum(row, column, v);
    return v;
}

void Data::SetInputDatum(int32_t row, int32_t column, double value) {
    CheckRow(row, "Data::SetInputDatum");
    if (column < 0 || column >= MbrIntInputs) Fail("Invalid Input Data Column", "Data::SetInputDatum");
    MutableInputsOf(row)[column] = value;
    ++MbrLngChanges;
}

void Data::SetOutputDatum(int32_t row, int32_t column, double value) {
    CheckRow(row, "Data::SetOutputDatum");
    if (column < 0 || column >= MbrIntOutputs) Fail("Invalid Output Data Column", "Data::SetOutputDatum");
    MutableOutputsOf(row)[column] = value;
    ++MbrLngChanges;
}

// Replaces a held row in place, so its age and the cursor stay the same. Null parts are left
// unchanged, as in WriteSlot.
void Data::SetRow(int32_t row, const double* inputs, const double* outputs, const TLabelList* labels) {
    CheckRow(row, "Data::SetRow");
    WriteSlot(row, inputs, outputs, labels);
    ++MbrLngChanges;
}

void Data::GetInputRow(int32_t row, double* values) const {
    CheckRow(row, "Data::GetInputRow");
    CopyValues(values, InputsOf(row), MbrIntInputs);
}

void Data::GetOutputRow(int32_t row, double* values) const {
    CheckRow(row, "Data::GetOutputRow");
    CopyValues(values, OutputsOf(row), MbrIntOutputs);
}

void Data::GetInputRow(int32_t row, std::span<const int32_t> columns, double* values) const {
    CheckRow(row, "Data::GetInputRow");
    // All columns are checked before the first write, so a refused call leaves values untouched.
    // Columns {2, 0} give values[0] = src[2] and values[1] = src[0]; repeats are allowed.
    for (int32_t c : columns)
        if (c < 0 || c >= MbrIntInputs) Fail("Invalid Input Data Column", "Data::GetInputRow");
    const double* src = InputsOf(row);
    for (size_t i = 0; i < columns.size(); ++i) values[i] = src[columns[i]];
}

void Data::GetOutputRow(int32_t row, std::span<const int32_t> columns, double* values) const {
    CheckRow(row, "Data::GetOutputRow");
    for (int32_t c : columns)
        if (c < 0 || c >= MbrIntOutputs) Fail("Invalid Output Data Column", "Data::GetOutputRow");
    const double* src = OutputsOf(row);
    for (size_t i = 0; i < columns.size(); ++i) values[i] = src[columns[i]];
}

void Data::GetBlock(std::vector<double>& inputs, std::vector<double>& outputs, int32_t from, int32_t to,
                    int32_t& count) const {
    count = 0;
    if (!IsValidRow(from)) Fail("Data Block Fault", "Data::GetBlock");
    // Rows are taken in slot order without wrapping round. With last = 4, from 2 to 9 gives slots
    // 2, 3, 4 and count 3; an end below from gives count 0 and empty vectors.
    const int32_t end = std::min(to, MbrNdxLast);
    const int32_t n = end >= from ? end - from + 1 : 0;
    const size_t ni = static_cast<size_t>(n) * static_cast<size_t>(MbrIntInputs);
    const size_t no = static_cast<size_t>(n) * static_cast<size_t>(MbrIntOutputs);
    // One range copy is enough because the inputs of successive slots lie end to end, and so do
    // the outputs.
    inputs.assign(InputsOf(from), InputsOf(from) + ni);
    outputs.assign(OutputsOf(from), OutputsOf(from) + no);
    count = n;
}

const TLabelList* Data::GetLabels(int32_t row) const {
    CheckRow(row, "Data::GetLabels");
    return LabelsOf(row);
}

// An unlabelled set is refused here, whereas AddRow and SetRow silently ignore labels given to
// one.
void Data::SetLabels(int32_t row, const TLabelList* labels) {
    CheckRow(row, "Data::SetLabels");
    if (!MbrBlnLabelled) Fail("Data set has no labels", "Data::SetLabels");
    TLabelList& target = MbrLabels[static_cast<size_t>(row)];
    if (labels == nullptr) {
        target.Clear();
    } else if (&target != labels) {
        target = *labels;
    }
    ++MbrLngChanges;
}

void Data::ClearLabels(int32_t row) {
    CheckRow(row, "Data::ClearLabels");
    if (!MbrBlnLabelled) Fail("Data set has no labels", "Data::ClearLabels");
    MbrLabels[static_cast<size_t>(row)].Clear();
    ++MbrLngChanges;
}

void Data::AppendLabel(int32_t row, double value, std::string_view name) {
    CheckRow(row, "Data::AppendLabel");
    if (!MbrBlnLabelled) Fail("Data set has no labels", "Data::AppendLabel");
    MbrLabels[static_cast<size_t>(row)].AppendLabel(name, value);
    ++MbrLngChanges;
}

int32_t Data::ReadInputCount() const {
    // The flag decides, not the size: an active selection of no columns reads 0 values, while no
    // selection reads them all.
    return MbrBlnInputSelection ? static_cast<int32_t>(MbrInputSelection.size()) : MbrIntInputs;
}

int32_t Data::ReadOutputCount() const {
    // An output selection is used only together with an input selection.
    return MbrBlnInputSelection && MbrBlnOutputSelection ? static_cast<int32_t>(MbrOutputSelection.size())
                                                         : MbrIntOutputs;
}

void Data::GetCurrentRow(double* inputs, double* outputs, const TLabelList** labels) const {
    // An empty set has no row to give; reading a zero slot would pass for data.
    if (MbrNdxDataRows == 0) Fail("Data set holds no rows", "Data::GetCurrentRow");
    const int32_t slot = MbrNdxCursor;
    const double* in = InputsOf(slot);
    const double* out = OutputsOf(slot);
    if (!MbrBlnInputSelection) {
        if (inputs) CopyValues(inputs, in, MbrIntInputs);
        if (outputs) CopyValues(outputs, out, MbrIntOutputs);
    } else {
        if (inputs)
            for (size_t i = 0; i < MbrInputSelection.size(); ++i) inputs[i] = in[MbrInputSelection[i]];
        if (outputs) {
            // With just an input selection set, the outputs are copied whole, which matches
            // ReadOutputCount.
            if (MbrBlnOutputSelection) {
                for (size_t i = 0; i < MbrOutputSelection.size(); ++i) outputs[i] = out[MbrOutputSelection[i]];
            } else {
                CopyValues(outputs, out, MbrIntOutputs);
            }
        }
    }
    if (labels) *labels = LabelsOf(slot);
}

void Data::StepCursor() {
    if (MbrNdxDataRows <= 1) {
        MbrNdxCursor = MbrNdxFirst;
    } else if (MbrNdxDataRows < MbrNdxRows) {
        // In a partly filled set the oldest row is in slot 0, so passing the newest returns there.
        MbrNdxCursor = MbrNdxCursor >= MbrNdxLast ? 0 : MbrNdxCursor + 1;
    } else {
        // In a full set, plain slot order is also age order. With capacity 3, first = 1 and last =
        // 0, the cursor goes 1, 2, 0 and then back to the oldest at 1.
        MbrNdxCursor = MbrNdxCursor + 1 >= MbrNdxRows ? 0 : MbrNdxCursor + 1;
    }
}

void Data::GetNextRow(double* inputs, double* outputs, const TLabelList** labels) {
    // Checked before the step so that a refused read does not move the cursor.
    if (MbrNdxDataRows == 0) Fail("Data set holds no rows", "Data::GetNextRow");
    StepCursor();
    // With a selection the row's labels are still given, so the caller never
    // keeps a stale list from an earlier row.
    GetCurrentRow(inputs, outputs, labels);
}

// Leaves an output selection from an earlier SetSelection in force; ClearSelections drops both.
void Data::SetInputSelection(std::span<const int32_t> indexes) {
    for (int32_t c : indexes)
        if (c < 0 || c >= MbrIntInputs) Fail("Invalid Input Data Column", "Data::SetInputSelection");
    MbrInputSelection.assign(indexes.begin(), indexes.end());
    MbrBlnInputSelection = true;
}

// A count of 0 can mean no selection or an empty one; HasInputSelection tells them apart.
void Data::GetInputSelection(int32_t& count, std::vector<int32_t>& indexes) const {
    if (MbrBlnInputSelection) {
        indexes = MbrInputSelection;
    } else {
        indexes.clear();
    }
    count = static_cast<int32_t>(indexes.size());
}

// Both lists are checked before either is stored, so a bad index keeps the previous selections
// intact.
void Data::SetSelection(std::span<const int32_t> inputIndexes, std::span<const int32_t> outputIndexes) {
    for (int32_t c : inputIndexes)
        if (c < 0 || c >= MbrIntInputs) Fail("Invalid Input Data Column", "Data::SetSelection");
    for (int32_t c : outputIndexes)
        if (c < 0 || c >= MbrIntOutputs) Fail("Invalid Output Data Column", "Data::SetSelection");
    MbrInputSelection.assign(inputIndexes.begin(), inputIndexes.end());
    MbrOutputSelection.assign(outputIndexes.begin(), outputIndexes.end());
    MbrBlnInputSelection = true;
    MbrBlnOutputSelection = true;
}

void Data::ClearSelections() {
    MbrBlnInputSelection = false;
    MbrBlnOutputSelection = false;
    MbrInputSelection.clear();
    MbrOutputSelection.clear();
}

bool Data::HoldsOnlyFiniteValues() const {
    bool finite = true;
    // The visit cannot be stopped early, but once finite is false the inner loops end at once and
    // no later row can set it back. An empty set gives true.
    ForEachRowOldestFirst([&](int32_t slot) {
        const double* in = InputsOf(slot);
        const double* out = OutputsOf(slot);
        for (int32_t i = 0; finite && i < MbrIntInputs; ++i) finite = std::isfinite(in[i]);
        for (int32_t o = 0; finite && o < MbrIntOutputs; ++o) finite = std::isfinite(out[o]);
    });
    return finite;
}

} // namespace nimbrel
