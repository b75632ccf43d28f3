#pragma once
// Column statistics of one data set: per input and output column the maximum,
// the minimum and the average over the rows held, and the rows (slot indexes)
// where the maximum and minimum were found. Borrows its data set and
// recomputes whenever the set's change counter has moved.
#include <cstdint>
#include <memory>
#include <vector>

#include "nbcore/data/Data.h"

namespace nimbrel {

class TDataStats {
public:
    // Refuses a null or empty data set.
    explicit TDataStats(const std::shared_ptr<Data>& data);

    int32_t InputCount() const { return MbrIntInputs; }
    int32_t OutputCount() const { return MbrIntOutputs; }

    // Whole-column getters: one value per column. Each first recomputes when the
    // data set changed; each fails when the data set is gone or holds no rows.
    std::vector<double> GetMaxInputs();
    std::vector<double> GetMinInputs();
    std::vector<double> GetAverageInputs();
    std::vector<double> GetMaxOutputs();
    std::vector<double> GetMinOutputs();
    std::vector<double> GetAverageOutputs();
    void GetMax(std::vector<double>& inputs, std::vector<double>& outputs);
    void GetMin(std::vector<double>& inputs, std::vector<double>& outputs);
    void GetAverage(std::vector<double>& inputs, std::vector<double>& outputs);

    // Single columns: the column is checked before anything else.
    double GetMaxInput(int32_t column);
    double GetMinInput(int32_t column);
    int32_t GetMaxInputRow(int32_t column);
    int32_t GetMinInputRow(int32_t column);
    double GetAverageInput(int32_t column);
    double GetMaxOutput(int32_t column);
    double GetMinOutput(int32_t column);
    int32_t GetMaxOutputRow(int32_t column);
    int32_t GetMinOutputRow(int32_t column);
    double GetAverageOutput(int32_t column);

private:
    // Recomputes if needed; throws (with where) when the set is gone or empty.
    void Refresh(const char* where);
    void Compute(Data& data);
    void CheckInput(int32_t column, const char* detail, const char* where) const;
    void CheckOutput(int32_t column, const char* detail, const char* where) const;

    std::weak_ptr<Data> MbrPtrDatData;
    std::vector<double> MbrDyaMaxInputs, MbrDyaMinInputs, MbrDyaAvgInputs;
    std::vector<double> MbrDyaMaxOutputs, MbrDyaMinOutputs, MbrDyaAvgOutputs;
    int32_t MbrIntInputs = 0;
    int32_t MbrIntOutputs = 0;
    std::vector<int32_t> MbrNdxMaxInputRows, MbrNdxMinInputRows;
    std::vector<int32_t> MbrNdxMaxOutputRows, MbrNdxMinOutputRows;
    uint32_t MbrLngChanges = 0;
};

} // namespace nimbrel
