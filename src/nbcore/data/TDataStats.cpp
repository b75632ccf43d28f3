/*
 * Keeps the maximum, minimum and average of each input and output column of a data set, and the
 * slots where the extremes occur. The constructor computes them once; after that each getter calls
 * Refresh, which compares the set's change counter with the one recorded by Compute and rescans
 * only if they differ. The data set is held weakly, so the statistics do not keep it alive, and a
 * getter called after it is gone throws.
 */
#include "nbcore/data/TDataStats.h"

#include <algorithm>
#include <cmath>

#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {

// The average of a column whose plain sum left the double range (values near
// the largest double): each value is scaled down by a power of two, which is
// exact, so that the sum of n of them cannot overflow; the mean of those is
// scaled back. Ordinary columns never come here and keep the plain sum / n.
double ScaledAverage(const Data& data, bool outputs, size_t column) {
    // Must be at least 1, since it is the divisor below and ilogb has no usable result for 0; Scan
    // returns early for an empty set.
    const int32_t n = data.RowsHeld();
    // For 5 rows ilogb gives 2 and shift is 4: each value is divided by 16, so five of them sum to
    // at most 5/16 of the largest double.
    const int shift = std::ilogb(static_cast<double>(n)) + 2;  // 2^shift > 2n
    double sum = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t slot = data.SlotOfAge(k);
        const double* x = outputs ? data.OutputsOf(slot) : data.InputsOf(slot);
        sum += std::ldexp(x[column], -shift);
    }
    return std::ldexp(sum / n, shift);
}

// Running extremes and sum of one kind of column, oldest row first; ties keep
// the earliest row.
void Scan(const Data& data, int32_t count, bool outputs, std::vector<double>& maxima,
          std::vector<double>& minima, std::vector<double>& averages, std::vector<int32_t>& maxRows,
          std::vector<int32_t>& minRows) {
    const size_t c = static_cast<size_t>(count);
    // Resizes and clears whatever an earlier scan left. With no columns of this kind, the vectors
    // simply end up empty.
    maxima.assign(c, 0.0);
    minima.assign(c, 0.0);
    averages.assign(c, 0.0);
    maxRows.assign(c, 0);
    minRows.assign(c, 0);
    const int32_t n = data.RowsHeld();
    if (n == 0 || count == 0) return;
    std::vector<double> sums(c);
    {
        // The oldest row seeds the extremes. Starting from the zeros above would be wrong for
        // one-sided data: a column of -5 and -3 would report a maximum of 0.
        const int32_t slot = data.SlotOfAge(0);
        const double* x = outputs ? data.OutputsOf(slot) : data.InputsOf(slot);
        for (size_t j = 0; j < c; ++j) {
            maxima[j] = minima[j] = sums[j] = x[j];
            // Records the slot in the set's storage, not the age. If the oldest row sits in slot 2
            // and holds the maximum, the row reported is 2, not 0.
            maxRows[j] = minRows[j] = slot;
        }
    }
    for (int32_t k = 1; k < n; ++k) {
        const int32_t slot = data.SlotOfAge(k);
        const double* x = outputs ? data.OutputsOf(slot) : data.InputsOf(slot);
        for (size_t j = 0; j < c; ++j) {
            const double v = x[j];
            sums[j] += v;
            // Strict comparisons keep the earliest of equal values. For 4, 7, 7, 1 by age the
            // maximum stays with the second row, the minimum moves to the fourth and the sum is
            // 19, an average of 4.75. The else is sound because a value above the maximum cannot
            // also be below the minimum.
            if (v > maxima[j]) {
                maxima[j] = v;
                maxRows[j] = slot;
            } else if (v < minima[j]) {
                minima[j] = v;
                minRows[j] = slot;
            }
        }
    }
    for (size_t j = 0; j < c; ++j) {
        // Rounding may carry the scaled mean a last bit past the extremes,
        // which bound every mean.
        averages[j] = std::isfinite(sums[j]) ? sums[j] / n
                                             : std::clamp(ScaledAverage(data, outputs, j), minima[j], maxima[j]);
    }
}

} // namespace

// Null is tested before the pointer is used, and the column counts are stored before Compute,
// which passes them to Scan. The counts are taken only here; later refreshes and column checks
// rely on them.
TDataStats::TDataStats(const std::shared_ptr<Data>& data) {
    if (!data) throw TException("Null data source", "Null Pointer Parameter", "TDataStats::TDataStats", nullptr);
    if (data->IsEmpty())
        throw TException("Data set holds no rows", "Bad Parameter", "TDataStats::TDataStats", nullptr);
    MbrPtrDatData = data;
    MbrIntInputs = data->InputCount();
    MbrIntOutputs = data->OutputCount();
    Compute(*data);
}

void TDataStats::Compute(Data& data) {
    // Ties the results to this state of the data; Refresh treats them as current for as long as
    // the counter stays equal.
    MbrLngChanges = data.ChangeCounter();
    // Rows are read by index, oldest first, so column selections play no part.
    Scan(data, MbrIntInputs, false, MbrDyaMaxInputs, MbrDyaMinInputs, MbrDyaAvgInputs, MbrNdxMaxInputRows,
         MbrNdxMinInputRows);
    Scan(data, MbrIntOutputs, true, MbrDyaMaxOutputs, MbrDyaMinOutputs, MbrDyaAvgOutputs, MbrNdxMaxOutputRows,
         MbrNdxMinOutputRows);
    // A reader that continues with GetNextRow starts again at the oldest row.
    data.ResetData();
}

void TDataStats::Refresh(const char* where) {
    // The locked pointer keeps the data set alive until the method returns, so its last owner
    // cannot destroy it during a rescan.
    std::shared_ptr<Data> data = MbrPtrDatData.lock();
    if (!data)
        throw TException("Data set of the statistics no longer exists", "Null Pointer Parameter", where, nullptr);
    // Tested before the counter, so a set that has been emptied is refused and the old figures are
    // not returned for it.
    if (data->IsEmpty()) throw TException("Data set holds no rows", "Bad Parameter", where, nullptr);
    if (data->ChangeCounter() != MbrLngChanges) Compute(*data);
}

// Compares with the count stored at construction and does not touch the data set, which is why the
// getters can call it ahead of Refresh.
void TDataStats::CheckInput(int32_t column, const char* detail, const char* where) const {
    if (column < 0 || column >= MbrIntInputs) throw TException(detail, "Bad Parameter", where, nullptr);
}

void TDataStats::CheckOutput(int32_t column, const char* detail, const char* where) const {
    if (column < 0 || column >= MbrIntOutputs) throw TException(detail, "Bad Parameter", where, nullptr);
}

// Returns a copy, so a vector the caller already holds does not change when a later call
// recomputes the statistics.
std::vector<double> TDataStats::GetMaxInputs() {
    Refresh("TDataStats::GetMaxInputs");
    return MbrDyaMaxInputs;
}
std::vector<double> TDataStats::GetMinInputs() {
    Refresh("TDataStats::GetMinInputs");
    return MbrDyaMinInputs;
}
std::vector<double> TDataStats::GetAverageInputs() {
    Refresh("TDataStats::GetAverageInputs");
    return MbrDyaAvgInputs;
}
std::vector<double> TDataStats::GetMaxOutputs() {
    Refresh("TDataStats::GetMaxOutputs");
    return MbrDyaMaxOutputs;
}
std::vector<double> TDataStats::GetMinOutputs() {
    Refresh("TDataStats::GetMinOutputs");
    return MbrDyaMinOutputs;
}
std::vector<double> TDataStats::GetAverageOutputs() {
    Refresh("TDataStats::GetAverageOutputs");
    return MbrDyaAvgOutputs;
}

// One Refresh serves both vectors, so they describe the same state of the data. If it throws, the
// caller's vectors have not been touched.
void TDataStats::GetMax(std::vector<double>& inputs, std::vector<double>& outputs) {
    Refresh("TDataStats::GetMax");
    inputs = MbrDyaMaxInputs;
    outputs = MbrDyaMaxOutputs;
}
void TDataStats::GetMin(std::vector<double>& inputs, std::vector<double>& outputs) {
    Refresh("TDataStats::GetMin");
    inputs = MbrDyaMinInputs;
    outputs = MbrDyaMinOutputs;
}
void TDataStats::GetAverage(std::vector<double>& inputs, std::vector<double>& outputs) {
    Refresh("TDataStats::GetAverage");
    inputs = MbrDyaAvgInputs;
    outputs = MbrDyaAvgOutputs;
}

// The single-column texts below are the ones the system has always reported.
double TDataStats::GetMaxInput(int32_t column) {
    // The column is checked first, so a bad index is reported as such even when the data set no
    // longer exists. It also protects the unchecked vector access below.
    CheckInput(column, "Invalid Input Data Column", "TDataStats::GetMaxInputs");
    Refresh("TDataStats::GetMaxInputs");
    return MbrDyaMaxInputs[static_cast<size_t>(column)];
}
double TDataStats::GetMinInput(int32_t column) {
    CheckInput(column, "Invalid Input Data Column", "TDataStats::GetMinInput");
    Refresh("TDataStats::GetMinInput");
    return MbrDyaMinInputs[static_cast<size_t>(column)];
}
// The number returned is a storage slot, as InputsOf expects, and not an age to pass to SlotOfAge.
int32_t TDataStats::GetMaxInputRow(int32_t column) {
    CheckInput(column, "Invalid Input Data Column", "TDataStats::GetMaxInputRow");
    Refresh("TDataStats::GetMaxInputRow");
    return MbrNdxMaxInputRows[static_cast<size_t>(column)];
}
int32_t TDataStats::GetMinInputRow(int32_t column) {
    CheckInput(column, "Invalid Input Data Column", "TDataStats::GetMinInputRow");
    Refresh("TDataStats::GetMinInputRow");
    return MbrNdxMinInputRows[static_cast<size_t>(column)];
}
double TDataStats::GetAverageInput(int32_t column) {
    CheckInput(column, "Invalid Input Data Column", "TDataStats::GetAverageInput");
    Refresh("TDataStats::GetAverageInput");
    return MbrDyaAvgInputs[static_cast<size_t>(column)];
}
double TDataStats::GetMaxOutput(int32_t column) {
    CheckOutput(column, "Invalid Output Data Column", "TDataStats:GetMaxOutput");
    Refresh("TDataStats::GetMaxOutput");
    return MbrDyaMaxOutputs[static_cast<size_t>(column)];
}
double TDataStats::GetMinOutput(int32_t column) {
    CheckOutput(column, "Invalid Output Data Column", "TDataStats::GetMinOutput");
    Refresh("TDataStats::GetMinOutput");
    return MbrDyaMinOutputs[static_cast<size_t>(column)];
}
// Follows the same slot numbering and tie rule as the input version, taken from the scan of the
// output columns.
int32_t TDataStats::GetMaxOutputRow(int32_t column) {
    CheckOutput(column, "Invalid Output Data Column", "TDataStats::GetMaxOutputRow");
    Refresh("TDataStats::GetMaxOutputRow");
    return MbrNdxMaxOutputRows[static_cast<size_t>(column)];
}
int32_t TDataStats::GetMinOutputRow(int32_t column) {
    CheckOutput(column, "Invalid Data Output Column", "TDataStats::GetMinOutputRow");
    Refresh("TDataStats::GetMinOutputRow");
    return MbrNdxMinOutputRows[static_cast<size_t>(column)];
}
// Served from the stored averages; the column is summed again only when the change counter has
// moved.
double TDataStats::GetAverageOutput(int32_t column) {
    CheckOutput(column, "Invalid Output Data Column", "TDataStats::GetAverageOutput");
    Refresh("TDataStats::GetAverageOutput");
    return MbrDyaAvgOutputs[static_cast<size_t>(column)];
}

} // namespace nimbrel
