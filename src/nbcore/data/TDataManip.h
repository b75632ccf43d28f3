#pragma once
// Operations that make a new data set from existing ones without changing the
// source's values: shuffling, linear normalisation and de-normalisation,
// time-step embedding, column extraction, first rows, concatenation, division
// and recombination. Sources are read by index, oldest row first, so column
// selections never change what is read; reading leaves a source's cursor on
// its newest row. Empty sources are refused. Failures are TException with the
// kind "Bad Parameter" (or "Null Pointer Parameter") and a TDataManip where-text.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "nbcore/data/Data.h"

namespace nimbrel {

namespace detail {
struct ManipBounds; // the bounds of one kind of column for one operation
}

class TDataManip {
public:
    // The rows in random order (draws from Rand(); the caller seeds).
    static std::unique_ptr<Data> Shuffle(Data& source);

    // Normalise: (x - min) / (max - min), clipped to [0, 1] (NaN gives 0); a
    // column whose maximum equals its minimum is refused. De-normalise:
    // x * (max - min) + min, not clipped; a value whose result lies beyond the
    // double range is refused. Bounds far apart (max - min beyond the double
    // range) give the true values. Bound lists need one value per column.
    static std::unique_ptr<Data> NormaliseInputsGlobal(Data& source, double maximum, double minimum);
    static std::unique_ptr<Data> NormaliseInputsColumns(Data& source, std::span<const double> maxima,
                                                        std::span<const double> minima);
    static std::unique_ptr<Data> DenormaliseInputsGlobal(Data& source, double maximum, double minimum);
    static std::unique_ptr<Data> DenormaliseInputsColumns(Data& source, std::span<const double> maxima,
                                                          std::span<const double> minima);
    static std::unique_ptr<Data> NormaliseOutputsGlobal(Data& source, double maximum, double minimum);
    static std::unique_ptr<Data> NormaliseOutputsColumns(Data& source, std::span<const double> maxima,
                                                         std::span<const double> minima);
    static std::unique_ptr<Data> DenormaliseOutputsGlobal(Data& source, double maximum, double minimum);
    static std::unique_ptr<Data> DenormaliseOutputsColumns(Data& source, std::span<const double> maxima,
                                                           std::span<const double> minima);
    static std::unique_ptr<Data> NormaliseBothGlobal(Data& source, double inputMaximum, double inputMinimum,
                                                     double outputMaximum, double outputMinimum);
    static std::unique_ptr<Data> NormaliseBothColumns(Data& source, std::span<const double> inputMaxima,
                                                      std::span<const double> inputMinima,
                                                      std::span<const double> outputMaxima,
                                                      std::span<const double> outputMinima);
    static std::unique_ptr<Data> DenormaliseBothGlobal(Data& source, double inputMaximum, double inputMinimum,
                                                       double outputMaximum, double outputMinimum);
    static std::unique_ptr<Data> DenormaliseBothColumns(Data& source, std::span<const double> inputMaxima,
                                                        std::span<const double> inputMinima,
                                                        std::span<const double> outputMaxima,
                                                        std::span<const double> outputMinima);

    // Time-step embedding over the rows in age order. Lag: each row's input
    // block k holds the inputs of the row k steps earlier; Advance: k steps
    // later. Outputs and labels are those of the row itself. Lag 1 is a copy.
    static std::unique_ptr<Data> TimeStepLag(Data& source, int32_t lag);
    static std::unique_ptr<Data> TimeStepAdvance(Data& source, int32_t lag);

    // The listed input columns in the listed order, all outputs and the labels.
    static std::unique_ptr<Data> Extract(Data& source, std::span<const int32_t> inputColumns);
    // The listed input and output columns; the result has no labels.
    static std::unique_ptr<Data> Extract(Data& source, std::span<const int32_t> inputColumns,
                                         std::span<const int32_t> outputColumns);

    // The count oldest rows with their labels.
    static std::unique_ptr<Data> GetFirstRows(int32_t count, Data& source);
    // All rows of all sets, set by set, oldest first; the sets must share their shape.
    static std::unique_ptr<Data> Concatenate(std::span<Data* const> sets);
    // Consecutive subsets of counts[i] rows, oldest first, without labels.
    static std::vector<std::unique_ptr<Data>> Divide(Data& source, std::span<const int32_t> counts);
    // counts[i] random rows of each class set, concatenated and shuffled.
    static std::unique_ptr<Data> Recombine(std::span<Data* const> sets, std::span<const int32_t> counts);

    // A uniform draw from 0..m-1 (m >= 1): Rand() % m while m fits the
    // generator's range, else several draws combined with rejection.
    static int32_t RandomBelow(int32_t m);

private:
    static std::unique_ptr<Data> Transform(Data& source, const detail::ManipBounds& inputs,
                                           const detail::ManipBounds& outputs, const char* where);
    static std::unique_ptr<Data> TimeStep(Data& source, int32_t lag, bool advance, const char* where);
    // Writes the row held in a source slot into a result slot (labels only when
    // both sets are labelled and withLabels is set).
    static void CopyRow(Data& to, int32_t toSlot, const Data& from, int32_t fromSlot, bool withLabels);
};

} // namespace nimbrel
