/*
 * Builds new data sets out of existing ones, leaving the values in the sources as they were. An
 * operation checks its arguments, allocates a fresh Data, reads source rows by age through
 * SlotOfAge, writes them straight into the result's slots and finally calls MarkRowsHeld to set
 * the row count. The normalise and de-normalise methods are thin wrappers: they pack their bounds
 * into one ManipBounds for inputs and one for outputs, and Transform does the work for both.
 * Recombine is composed from Shuffle, GetFirstRows and Concatenate. The only state shared between
 * calls is the random generator behind Rand().
 */
#include "nbcore/data/TDataManip.h"

#include <cmath>
#include <cstring>
#include <string>

#include "nbcore/base/NumText.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/Ranges.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

namespace detail {

// Copy is for the kind of column an operation leaves alone: an input-only normalisation still has
// to carry the outputs over.
enum class ManipOp { Copy, Normalise, Denormalise };

// Lives in the named namespace detail, not the anonymous one below, because the header
// forward-declares it for the signature of the private Transform. For Normalise and Denormalise,
// max and min hold one entry per column of the kind; for Copy they stay empty.
struct ManipBounds {
    ManipOp op = ManipOp::Copy;
    // Affects only the wording of a refusal: with one pair of bounds for all columns, naming a
    // column would tell the caller nothing.
    bool global = false;
    // Columns tests the first letter to choose its wording, so a new value here has to keep 'I'
    // for inputs alone.
    const char* kind = ""; // "Input" or "Output", for messages
    std::vector<double> max, min;
};

} // namespace detail

namespace {

using detail::ManipBounds;
using detail::ManipOp;

// The where text is handed down from the public method, so a failure found in a shared helper
// still names the operation that was called.
[[noreturn]] void Fail(const std::string& detail, const char* where) {
    throw TException(detail, "Bad Parameter", where, nullptr);
}

[[noreturn]] void FailNull(const char* where) {
    throw TException("Null data source", "Null Pointer Parameter", where, nullptr);
}

void RequireRows(const Data& source, const char* where) {
    if (source.IsEmpty()) Fail("Empty data source", where);
}

// The guard matters for sets with no columns of a kind: their value pointer may be null, and
// memcpy must not be given a null pointer even for zero bytes. The two ranges must not overlap,
// which holds here because a result is separate storage from its source.
void CopyValues(double* to, const double* from, int32_t count) {
    if (count > 0) std::memcpy(to, from, static_cast<size_t>(count) * sizeof(double));
}

ManipBounds Unchanged() { return ManipBounds{}; }

// Repeats the single pair for each column, so CheckRange and Apply need no special case for global
// bounds. With 3 columns, maximum 10 and minimum 0, max becomes {10, 10, 10} and min {0, 0, 0}.
ManipBounds Global(ManipOp op, const char* kind, int32_t columns, double maximum, double minimum) {
    ManipBounds b;
    b.op = op;
    b.global = true;
    b.kind = kind;
    b.max.assign(static_cast<size_t>(columns), maximum);
    b.min.assign(static_cast<size_t>(columns), minimum);
    return b;
}

ManipBounds Columns(ManipOp op, const char* kind, int32_t columns, std::span<const double> maxima,
                    std::span<const double> minima, const char* where) {
    const size_t c = static_cast<size_t>(columns);
    // Longer lists are accepted and their tail ignored: 5 maxima for 3 columns use the first 3.
    // This test must come before the assigns below, which would otherwise read past the end of a
    // short span.
    if (maxima.size() < c || minima.size() < c)
        Fail(std::string("Fewer bounds than ") + (kind[0] == 'I' ? "input" : "output") + " columns", where);
    ManipBounds b;
    b.op = op;
    b.kind = kind;
    b.max.assign(maxima.begin(), maxima.begin() + static_cast<ptrdiff_t>(c));
    b.min.assign(minima.begin(), minima.begin() + static_cast<ptrdiff_t>(c));
    return b;
}

// Equal bounds would divide by zero: refuse rather than fill the column with NaN.
void CheckRange(const ManipBounds& b, const char* where) {
    // De-normalising with equal bounds involves no division: each input simply maps to that one
    // value, so only Normalise is checked.
    if (b.op != ManipOp::Normalise) return;
    for (size_t j = 0; j < b.max.size(); ++j) {
        if (b.max[j] == b.min[j]) {
            std::string text = std::string(b.kind) + " maximum equals minimum";
            if (!b.global) text += " in column " + FormatInteger(static_cast<long>(j));
            Fail(text, where);
        }
    }
}

// Transforms one row's columns of one kind; row (its age, from 0) names the
// row in a refusal. Far-apart bounds form no overflowing difference, and a
// de-normalised value beyond the double range is refused, never stored.
void Apply(const ManipBounds& b, const double* x, double* v, int32_t count, int32_t row, const char* where) {
    // For Copy these vectors are empty and the pointers must not be read; that case uses neither.
    const double* mx = b.max.data();
    const double* mn = b.min.data();
    switch (b.op) {
    case ManipOp::Copy:
        CopyValues(v, x, count);
        break;
    case ManipOp::Normalise:
        for (int32_t j = 0; j < count; ++j) {
            // With minimum 10 and maximum 30, 15 gives 5 / 20 = 0.25, while 40 gives 1.5 and is
            // clipped to 1 below. Clipping loses information, so de-normalising that 1 returns 30,
            // not 40.
            double y = DifferenceRatio(x[j], mn[j], mx[j], mn[j]);
            // Written as a negated comparison because each comparison with NaN is false; a plain y
            // < 0.0 would let NaN through to the result.
            if (!(y >= 0.0)) y = 0.0; // also NaN
            if (y > 1.0) y = 1.0;
            v[j] = y;
        }
        break;
    case ManipOp::Denormalise:
        for (int32_t j = 0; j < count; ++j) {
            // The inverse mapping: 0.25 with minimum 10 and maximum 30 gives 15. Inputs outside
            // 0..1 are not clipped, so 1.5 gives 40.
            v[j] = PointInRange(x[j], mn[j], mx[j]);
            // The value is already in the result's slot at this point, but the throw unwinds
            // through Transform, whose unique_ptr discards the half-filled result, so no caller
            // receives it. A NaN result fails this test too and is refused with the same text.
            if (!std::isfinite(v[j]))
                Fail(std::string(b.kind) + " of row " + FormatInteger(long{row}) + ", column " +
                         FormatInteger(long{j}) + " de-normalises beyond the range of a double",
                     where);
        }
        break;
    }
}

void CheckColumns(std::span<const int32_t> columns, int32_t available, const char* where) {
    // Limits the length of the list, not its contents: with 3 columns available, {2, 2} passes and
    // yields the column twice, while a list of 4 is refused even if each index is valid. An empty
    // list passes.
    if (columns.size() > static_cast<size_t>(available)) Fail("Invalid data column", where);
    for (int32_t c : columns)
        if (c < 0 || c >= available) Fail("Invalid data column", where);
}

} // namespace

// The column counts come from the source set, so the target must have been created with at least
// as many of each kind. It does not touch the target's row count; callers set that with
// MarkRowsHeld once their rows are in place.
void TDataManip::CopyRow(Data& to, int32_t toSlot, const Data& from, int32_t fromSlot, bool withLabels) {
    CopyValues(to.MutableInputsOf(toSlot), from.InputsOf(fromSlot), from.InputCount());
    CopyValues(to.MutableOutputsOf(toSlot), from.OutputsOf(fromSlot), from.OutputCount());
    if (withLabels && to.IsLabelled() && from.IsLabelled())
        to.MbrLabels[static_cast<size_t>(toSlot)] = from.MbrLabels[static_cast<size_t>(fromSlot)];
}

int32_t TDataManip::RandomBelow(int32_t m) {
    NB_CHECK(m >= 1);
    // R is the number of distinct values one Rand() call can give. It is 64-bit because adding 1
    // to the largest int32_t, and the products below, would overflow 32 bits.
    constexpr int64_t R = int64_t{RAND_MAXIMUM} + 1;
    if (m <= R) return Rand() % m;
    // Combine draws into a wider range and reject its top remainder, so every
    // value stays equally likely.
    int64_t range = R * R;
    int draws = 2;
    if (m > range) {
        range *= R;
        draws = 3;
    }
    // The largest multiple of m within range. If R were 10 and m 30, two draws would span 0..99
    // and limit would be 90: draws 4 and 7 make 47, which returns 17, while 9 and 5 make 95 and
    // are thrown away. Keeping 90..99 would favour the results 0..9.
    const int64_t limit = range - range % m;
    // While m is no larger than range, limit exceeds half of it, so an attempt succeeds more often
    // than not. The number of Rand() calls therefore varies, and later draws from the same seed
    // shift with it.
    for (;;) {
        int64_t r = 0;
        // Treats the draws as digits in base R, first draw most significant, which makes each r in
        // 0..range-1 arise from exactly one sequence of draws.
        for (int i = 0; i < draws; ++i) r = r * R + Rand();
        if (r < limit) return static_cast<int32_t>(r % m);
    }
}

std::unique_ptr<Data> TDataManip::Shuffle(Data& source) {
    const char* where = "TDataManip::Shuffle";
    RequireRows(source, where);
    const int32_t n = source.RowsHeld();
    auto result = std::make_unique<Data>(n, source.InputCount(), source.OutputCount(), source.IsLabelled());
    std::vector<int32_t> index(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) index[static_cast<size_t>(i)] = i;
    // A Fisher-Yates shuffle: position i swaps with a partner from i..n-1, itself included.
    // Choosing from all n positions each time would make some orders likelier than others. The
    // last pass still calls RandomBelow(1) and uses up a draw, so dropping it would change what a
    // given seed produces afterwards.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = i + RandomBelow(n - i);
        std::swap(index[static_cast<size_t>(i)], index[static_cast<size_t>(j)]);
    }
    // The k-th oldest row goes to position index[k].
    for (int32_t k = 0; k < n; ++k) CopyRow(*result, index[static_cast<size_t>(k)], source, source.SlotOfAge(k), true);
    // Counted as a set made full of zeros whose every row was then set.
    result->MarkRowsHeld(n);
    result->MbrLngChanges += static_cast<uint32_t>(n);
    source.ResetData();
    return result;
}

std::unique_ptr<Data> TDataManip::Transform(Data& source, const ManipBounds& in, const ManipBounds& out,
                                            const char* where) {
    RequireRows(source, where);
    // Both kinds are checked before anything is allocated, so unusable output bounds are reported
    // without first transforming the inputs.
    CheckRange(in, where);
    CheckRange(out, where);
    const int32_t n = source.RowsHeld();
    const int32_t ni = source.InputCount(), no = source.OutputCount();
    const bool labelled = source.IsLabelled();
    auto result = std::make_unique<Data>(n, ni, no, labelled);
    // Age k becomes slot k, which also unrolls a source that has wrapped round: if its oldest row
    // sits in slot 2, that row is written to slot 0 of the result.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t from = source.SlotOfAge(k);
        Apply(in, source.InputsOf(from), result->MutableInputsOf(k), ni, k, where);
        Apply(out, source.OutputsOf(from), result->MutableOutputsOf(k), no, k, where);
        if (labelled) result->MbrLabels[static_cast<size_t>(k)] = source.MbrLabels[static_cast<size_t>(from)];
    }
    result->MarkRowsHeld(n);
    // Reached only on success; a refusal from Apply leaves before the source's cursor is reset.
    source.ResetData();
    return result;
}

// Outputs and labels are carried over as they are; only the input columns are rescaled.
std::unique_ptr<Data> TDataManip::NormaliseInputsGlobal(Data& s, double maximum, double minimum) {
    return Transform(s, Global(ManipOp::Normalise, "Input", s.InputCount(), maximum, minimum), Unchanged(),
                     "TDataManip::NormaliseInputsGlobal");
}

std::unique_ptr<Data> TDataManip::NormaliseInputsColumns(Data& s, std::span<const double> maxima,
                                                         std::span<const double> minima) {
    // Columns runs while the arguments of Transform are evaluated, so a list that is too short is
    // reported before an empty source is.
    const char* where = "TDataManip::NormaliseInputsColumns";
    return Transform(s, Columns(ManipOp::Normalise, "Input", s.InputCount(), maxima, minima, where), Unchanged(),
                     where);
}

// Undoes NormaliseInputsGlobal when given the same bounds, up to rounding and except for values
// that were clipped there.
std::unique_ptr<Data> TDataManip::DenormaliseInputsGlobal(Data& s, double maximum, double minimum) {
    return Transform(s, Global(ManipOp::Denormalise, "Input", s.InputCount(), maximum, minimum), Unchanged(),
                     "TDataManip::DenormaliseInputsGlobal");
}

std::unique_ptr<Data> TDataManip::DenormaliseInputsColumns(Data& s, std::span<const double> maxima,
                                                           std::span<const double> minima) {
    const char* where = "TDataManip::DenormaliseInputsColumns";
    return Transform(s, Columns(ManipOp::Denormalise, "Input", s.InputCount(), maxima, minima, where), Unchanged(),
                     where);
}

// The mirror image of the input version: Unchanged() goes in the first slot, so inputs are copied
// and the column count comes from OutputCount().
std::unique_ptr<Data> TDataManip::NormaliseOutputsGlobal(Data& s, double maximum, double minimum) {
    return Transform(s, Unchanged(), Global(ManipOp::Normalise, "Output", s.OutputCount(), maximum, minimum),
                     "TDataManip::NormaliseOutputsGlobal");
}

std::unique_ptr<Data> TDataManip::NormaliseOutputsColumns(Data& s, std::span<const double> maxima,
                                                          std::span<const double> minima) {
    const char* where = "TDataManip::NormaliseOutputsColumns";
    return Transform(s, Unchanged(), Columns(ManipOp::Normalise, "Output", s.OutputCount(), maxima, minima, where),
                     where);
}

std::unique_ptr<Data> TDataManip::DenormaliseOutputsGlobal(Data& s, double maximum, double minimum) {
    return Transform(s, Unchanged(), Global(ManipOp::Denormalise, "Output", s.OutputCount(), maximum, minimum),
                     "TDataManip::DenormaliseOutputsGlobal");
}

std::unique_ptr<Data> TDataManip::DenormaliseOutputsColumns(Data& s, std::span<const double> maxima,
                                                            std::span<const double> minima) {
    const char* where = "TDataManip::DenormaliseOutputsColumns";
    return Transform(s, Unchanged(),
                     Columns(ManipOp::Denormalise, "Output", s.OutputCount(), maxima, minima, where), where);
}

// Handles both kinds in a single pass over the rows, with separate bounds for each, so the source
// is copied once instead of twice.
std::unique_ptr<Data> TDataManip::NormaliseBothGlobal(Data& s, double inputMaximum, double inputMinimum,
                                                      double outputMaximum, double outputMinimum) {
    return Transform(s, Global(ManipOp::Normalise, "Input", s.InputCount(), inputMaximum, inputMinimum),
                     Global(ManipOp::Normalise, "Output", s.OutputCount(), outputMaximum, outputMinimum),
                     "TDataManip::NormaliseBothGlobal");
}

std::unique_ptr<Data> TDataManip::NormaliseBothColumns(Data& s, std::span<const double> inputMaxima,
                                                       std::span<const double> inputMinima,
                                                       std::span<const double> outputMaxima,
                                                       std::span<const double> outputMinima) {
    // The input lists are measured against the input columns and the output lists against the
    // output columns, so the two pairs may differ in length.
    const char* where = "TDataManip::NormaliseBothColumns";
    return Transform(s, Columns(ManipOp::Normalise, "Input", s.InputCount(), inputMaxima, inputMinima, where),
                     Columns(ManipOp::Normalise, "Output", s.OutputCount(), outputMaxima, outputMinima, where),
                     where);
}

std::unique_ptr<Data> TDataManip::DenormaliseBothGlobal(Data& s, double inputMaximum, double inputMinimum,
                                                        double outputMaximum, double outputMinimum) {
    return Transform(s, Global(ManipOp::Denormalise, "Input", s.InputCount(), inputMaximum, inputMinimum),
                     Global(ManipOp::Denormalise, "Output", s.OutputCount(), outputMaximum, outputMinimum),
                     "TDataManip::DenormaliseBothGlobal");
}

std::unique_ptr<Data> TDataManip::DenormaliseBothColumns(Data& s, std::span<const double> inputMaxima,
                                                         std::span<const double> inputMinima,
                                                         std::span<const double> outputMaxima,
                                                         std::span<const double> outputMinima) {
    // One refused value of either kind abandons the whole result, as inputs and outputs of a row
    // are transformed in the same pass.
    const char* where = "TDataManip::DenormaliseBothColumns";
    return Transform(s, Columns(ManipOp::Denormalise, "Input", s.InputCount(), inputMaxima, inputMinima, where),
                     Columns(ManipOp::Denormalise, "Output", s.OutputCount(), outputMaxima, outputMinima, where),
                     where);
}

std::unique_ptr<Data> TDataManip::TimeStep(Data& source, int32_t lag, bool advance, const char* where) {
    if (lag < 1) Fail("Invalid lag", where);
    const int32_t n = source.RowsHeld();
    // Also refuses an empty source, since lag is at least 1 here, and ensures that the row count
    // computed below is at least 1.
    if (lag > n) Fail("Insufficient rows", where);
    if (lag == 1) return source.Clone();
    const int32_t ni = source.InputCount(), no = source.OutputCount();
    // Multiplied in 64 bits so that the limit test sees the true product; a 32-bit product could
    // already have overflowed.
    const int64_t width = int64_t{lag} * ni;
    if (width > INT32_MAX) Fail("Data set too large", where);
    // A row without lag - 1 neighbours on the needed side gets no result row. With 5 rows, 2
    // inputs and lag 3 the result has 3 rows of 6 inputs.
    const int32_t rows = n - lag + 1;
    auto result = std::make_unique<Data>(rows, static_cast<int32_t>(width), no, source.IsLabelled());
    // Rows are taken by age, so a set that has wrapped round embeds in time order.
    for (int32_t r = 0; r < rows; ++r) {
        // The row whose outputs and labels are kept. With 5 rows and lag 3, result row 0 is built
        // around age 2 for a lag, with blocks from ages 2, 1, 0, and around age 0 for an advance,
        // with blocks from ages 0, 1, 2. Starting at lag - 1 keeps self - k from going below 0,
        // and stopping at rows keeps self + k within n - 1.
        const int32_t self = advance ? r : r + lag - 1;
        double* in = result->MutableInputsOf(r);
        for (int32_t k = 0; k < lag; ++k) {
            const int32_t age = advance ? self + k : self - k;
            CopyValues(in + static_cast<size_t>(k) * static_cast<size_t>(ni), source.InputsOf(source.SlotOfAge(age)),
                       ni);
        }
        const int32_t slot = source.SlotOfAge(self);
        CopyValues(result->MutableOutputsOf(r), source.OutputsOf(slot), no);
        if (source.IsLabelled())
            result->MbrLabels[static_cast<size_t>(r)] = source.MbrLabels[static_cast<size_t>(slot)];
    }
    result->MarkRowsHeld(rows);
    return result;
}

std::unique_ptr<Data> TDataManip::TimeStepLag(Data& source, int32_t lag) {
    return TimeStep(source, lag, false, "TDataManip::TimeStepLag");
}

std::unique_ptr<Data> TDataManip::TimeStepAdvance(Data& source, int32_t lag) {
    return TimeStep(source, lag, true, "TDataManip::TimeStepAdvance");
}

std::unique_ptr<Data> TDataManip::Extract(Data& source, std::span<const int32_t> inputColumns) {
    const char* where = "TDataManip::Extract";
    CheckColumns(inputColumns, source.InputCount(), where);
    RequireRows(source, where);
    const int32_t n = source.RowsHeld();
    const int32_t k = static_cast<int32_t>(inputColumns.size());
    const int32_t no = source.OutputCount();
    const bool labelled = source.IsLabelled();
    // Takes the source's capacity, not its row count, so unlike the result of Transform it can
    // have more slots than rows filled here.
    auto result = std::make_unique<Data>(source.Capacity(), k, no, labelled);
    for (int32_t r = 0; r < n; ++r) {
        const int32_t from = source.SlotOfAge(r);
        const double* x = source.InputsOf(from);
        double* v = result->MutableInputsOf(r);
        // The list sets the order: {2, 0} puts source column 2 first and column 0 second.
        for (int32_t j = 0; j < k; ++j) v[j] = x[inputColumns[static_cast<size_t>(j)]];
        CopyValues(result->MutableOutputsOf(r), source.OutputsOf(from), no);
        // The result is labelled like its source, so the rows keep their labels.
        if (labelled) result->MbrLabels[static_cast<size_t>(r)] = source.MbrLabels[static_cast<size_t>(from)];
    }
    result->MarkRowsHeld(n);
    source.ResetData();
    return result;
}

std::unique_ptr<Data> TDataManip::Extract(Data& source, std::span<const int32_t> inputColumns,
                                          std::span<const int32_t> outputColumns) {
    const char* where = "TDataManip::Extract";
    if (inputColumns.size() > static_cast<size_t>(source.InputCount())) Fail("Invalid data column", where);
    if (outputColumns.size() > static_cast<size_t>(source.OutputCount())) Fail("Invalid data column", where);
    CheckColumns(inputColumns, source.InputCount(), where);
    CheckColumns(outputColumns, source.OutputCount(), where);
    RequireRows(source, where);
    const int32_t n = source.RowsHeld();
    const int32_t k = static_cast<int32_t>(inputColumns.size());
    const int32_t m = static_cast<int32_t>(outputColumns.size());
    // Created without labels, so the row loop has none to copy even when the source is labelled.
    auto result = std::make_unique<Data>(source.Capacity(), k, m, false);
    for (int32_t r = 0; r < n; ++r) {
        const int32_t from = source.SlotOfAge(r);
        const double* x = source.InputsOf(from);
        const double* y = source.OutputsOf(from);
        double* v = result->MutableInputsOf(r);
        double* w = result->MutableOutputsOf(r);
        for (int32_t j = 0; j < k; ++j) v[j] = x[inputColumns[static_cast<size_t>(j)]];
        for (int32_t j = 0; j < m; ++j) w[j] = y[outputColumns[static_cast<size_t>(j)]];
    }
    result->MarkRowsHeld(n);
    source.ResetData();
    return result;
}

std::unique_ptr<Data> TDataManip::GetFirstRows(int32_t count, Data& source) {
    const char* where = "TDataManip::GetFirstRows";
    if (count < 1) Fail("Invalid number of rows", where);
    // Together with the test above this refuses an empty source too: the smallest allowed count,
    // 1, already exceeds 0 rows.
    if (count > source.RowsHeld()) Fail("Insufficient rows", where);
    auto result = std::make_unique<Data>(count, source.InputCount(), source.OutputCount(), source.IsLabelled());
    for (int32_t r = 0; r < count; ++r) CopyRow(*result, r, source, source.SlotOfAge(r), true);
    result->MarkRowsHeld(count);
    source.ResetData();
    return result;
}

std::unique_ptr<Data> TDataManip::Concatenate(std::span<Data* const> sets) {
    const char* where = "TDataManip::Concatenate";
    if (sets.empty()) Fail("Invalid number of sets", where);
    // A full pass of its own, because the next loop dereferences the first set and compares the
    // others with it.
    for (Data* d : sets)
        if (d == nullptr) FailNull(where);
    const Data& first = *sets[0];
    int64_t total = 0;
    for (Data* d : sets) {
        if (d->InputCount() != first.InputCount() || d->OutputCount() != first.OutputCount() ||
            d->IsLabelled() != first.IsLabelled())
            Fail("Data sets differ in shape", where);
        total += d->RowsHeld();
    }
    // Only the sum has to be positive: an empty set among filled ones adds no rows and is
    // accepted.
    if (total == 0) Fail("Empty data source", where);
    if (total > INT32_MAX) Fail("Too many rows", where);
    auto result = std::make_unique<Data>(static_cast<int32_t>(total), first.InputCount(), first.OutputCount(),
                                         first.IsLabelled());
    int32_t at = 0;
    for (Data* d : sets) {
        // The slot counter at runs on across the sets: with 3 and 2 rows, the first set fills
        // slots 0..2 and the second 3..4.
        for (int32_t r = 0; r < d->RowsHeld(); ++r) CopyRow(*result, at++, *d, d->SlotOfAge(r), true);
    }
    result->MarkRowsHeld(at);
    // Done after all copying, in a separate loop. A set listed twice contributes its rows twice
    // and is simply reset twice.
    for (Data* d : sets) d->ResetData();
    return result;
}

std::vector<std::unique_ptr<Data>> TDataManip::Divide(Data& source, std::span<const int32_t> counts) {
    const char* where = "TDataManip::Divide";
    if (counts.empty()) Fail("Invalid number of subsets", where);
    // 64-bit, so that large counts cannot wrap round to a small sum and pass the comparison with
    // the rows held.
    int64_t total = 0;
    for (int32_t c : counts) {
        if (c < 1) Fail("Invalid number of subset rows", where);
        total += c;
    }
    if (total > source.RowsHeld()) Fail("Total subset rows exceeds data rows in source", where);
    std::vector<std::unique_ptr<Data>> results;
    results.reserve(counts.size());
    // Runs on from one subset to the next, so no row is used twice. With 10 rows and counts {3, 4}
    // the subsets get ages 0..2 and 3..6, and ages 7..9 go into neither.
    int32_t age = 0;
    for (int32_t c : counts) {
        auto subset = std::make_unique<Data>(c, source.InputCount(), source.OutputCount(), false);
        for (int32_t r = 0; r < c; ++r) CopyRow(*subset, r, source, source.SlotOfAge(age++), false);
        subset->MarkRowsHeld(c);
        results.push_back(std::move(subset));
    }
    source.ResetData();
    return results;
}

std::unique_ptr<Data> TDataManip::Recombine(std::span<Data* const> sets, std::span<const int32_t> counts) {
    const char* where = "TDataManip::Recombine";
    if (sets.size() < 2) Fail("Insufficient number of classes", where);
    if (counts.size() != sets.size()) Fail("Invalid number of subset rows", where);
    for (Data* d : sets)
        if (d == nullptr) FailNull(where);
    std::vector<std::unique_ptr<Data>> samples;
    samples.reserve(sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        // Shuffling and then taking the oldest rows draws a sample without replacement. A count
        // below 1 or above the rows of its set is refused by GetFirstRows, under that method's
        // where text and after the shuffles up to that point have drawn from the generator.
        auto shuffled = Shuffle(*sets[i]);
        samples.push_back(GetFirstRows(counts[i], *shuffled));
    }
    // Borrowed pointers for Concatenate; samples keeps ownership and must stay alive until the
    // join has copied the rows.
    std::vector<Data*> parts;
    for (auto& s : samples) parts.push_back(s.get());
    auto joined = Concatenate(parts);
    // Concatenate leaves the classes in consecutive blocks; this second shuffle mixes them. Sets
    // of 5 and 8 rows with counts {2, 3} end as 5 rows in random order.
    return Shuffle(*joined);
}

} // namespace nimbrel
