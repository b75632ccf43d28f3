// The map operations that turn data sets into map data sets: the label map,
// the winners' coordinates, and labels looked up from a label map.
#include <cmath>
#include <cstdint>
#include <string>

#include "nbcore/base/TKQstructure.h"
#include "nbcore/data/Data.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/kohonen/RowReader.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetData.h"

namespace nimbrel {

namespace {

const char* const kBadParameter = "Bad Parameter";

[[noreturn]] void Refuse(const std::string& detail, const char* where) {
    throw TException(detail, kBadParameter, where, nullptr);
}

// Reached when NearestUnit returns -1, that is, when no unit had a squared distance below 1e30.
[[noreturn]] void NoWinner(const char* where) {
    Refuse("No winning unit: inputs or weights too large or not numbers", where);
}

} // namespace

// Lays out the whole grid first, then sends every data row through NearestUnit. A unit that wins
// several labelled rows has one label appended per row, in row order, and a unit that wins none
// stays unlabelled. The rows come out in the layout that LabelFromMap demands of its map.
std::unique_ptr<Data> TKohonenNetwork::LabelMap(Data* data, std::unique_ptr<TKQstructure> options) const {
    options.reset();
    const char* where = "TKohonenNetwork::LabelMap";
    CheckMap(where);
    CheckDataFits(data, InputCount(), -1, where);
    if (!data->IsLabelled()) Refuse("Data set has no labels", where);
    const TMatrixConnections& c = MapWeights(where);
    const int nIn = InputCount();
    const int nDims = GetNumDimensions();
    const int units = UnitCount();

    // One row per unit, its coordinates counted up last dimension first.
    auto result = std::make_unique<Data>(units, nDims, 0, true);
    std::vector<int> coord(static_cast<size_t>(nDims), 0);
    std::vector<double> row(static_cast<size_t>(nDims), 0.0);
    for (int u = 0; u < units; ++u) {
        for (int k = 0; k < nDims; ++k) row[k] = coord[k];
        result->AddRow(row.data(), nullptr, nullptr);
        // Counts like an odometer: sizes 2 and 3 give (0,0), (0,1), (0,2), (1,0) and so on, the
        // same order as IndexToCoords. This is what lets the loop below use a winner's index as
        // its slot.
        for (int k = nDims - 1; k >= 0; --k) {
            if (++coord[k] < dims[k]) break;
            coord[k] = 0;
        }
    }
    // The fresh set holds unit u in slot u; each row gives its first label to its winner.
    TRowReader reader(*data);
    for (int32_t r = 0; r < reader.Rows(); ++r) {
        const int u = NearestUnit(reader.Inputs(r), c.WeightData(), nIn, units);
        if (u < 0) NoWinner(where);
        const TLabelList* labels = reader.Labels(r);
        // A row without labels adds nothing, but it has already been matched, so it too can end
        // the call with an exception.
        if (labels && !labels->Empty()) {
            const TLabel& first = labels->Label(0);
            result->AppendLabel(u, first.value, first.name);
        }
    }
    return result;
}

// Copies each row's inputs and stores the winner's grid coordinates as its outputs, one column per
// dimension. LabelFromMap reads its coordinates from the outputs, so this result can be passed to
// it as it is.
std::unique_ptr<Data> TKohonenNetwork::MapToCoordinates(Data* data, std::unique_ptr<TKQstructure> options) const {
    options.reset();
    const char* where = "TKohonenNetwork::MapToCoordinates";
    CheckMap(where);
    CheckDataFits(data, InputCount(), -1, where);
    const TMatrixConnections& c = MapWeights(where);
    const int nIn = InputCount();
    const int nDims = GetNumDimensions();
    const int units = UnitCount();

    TRowReader reader(*data);
    auto result = std::make_unique<Data>(reader.Rows(), nIn, nDims, false);
    std::vector<int> coord(static_cast<size_t>(nDims));
    std::vector<double> out(static_cast<size_t>(nDims));
    for (int32_t r = 0; r < reader.Rows(); ++r) {
        const double* in = reader.Inputs(r);
        const int u = NearestUnit(in, c.WeightData(), nIn, units);
        if (u < 0) NoWinner(where);
        IndexToCoords(u, coord.data());
        for (int k = 0; k < nDims; ++k) out[k] = coord[k];
        result->AddRow(in, out.data(), nullptr);
    }
    return result;
}

// Recovers the sizes from the coordinate pattern alone, last dimension first. For a 2 by 3 map of
// six rows, column 0 is 0 in rows 0 to 2 and 1 in row 3, so the count stops at 3 and the first
// size is 6 / 3 = 2. The answer is only an inference; LabelFromMap checks it against every row
// before using it.
std::vector<int> TKohonenNetwork::InferMapSize(const Data& map) {
    const char* where = "TKohonenNetwork::InferMapSize";
    const int n = map.InputCount();
    const int64_t rows = map.RowsHeld();
    if (n < 1) Refuse("Label map has no coordinate columns", where);
    if (rows < 1) Refuse("Label map holds no rows", where);
    std::vector<int> sizes(static_cast<size_t>(n), 0);
    // Column k first leaves 0.0 where dimension k + 1 has run through its
    // size once; the stride is the number of units that run covers.
    int64_t stride = 1;
    for (int k = n - 2; k >= 0; --k) {
        int64_t row = 0;
        int64_t count = 0;
        // The step is tested after it is taken, so each size is at least 1 and the stride never
        // becomes 0. Running out of rows also ends the count, as happens for 1 by 3, where column
        // 0 never leaves 0.
        do {
            row += stride;
            ++count;
        } while (row < rows && map.InputsOf(map.SlotOfAge(static_cast<int32_t>(row)))[k] == 0.0);
        sizes[k + 1] = static_cast<int>(count);
        stride = row;
    }
    // The division drops a remainder: five rows of a 2 by 3 grid give 1 by 3, and the row count
    // then exposes the mismatch in LabelFromMap.
    sizes[0] = static_cast<int>(rows / stride);
    return sizes;
}

std::unique_ptr<Data> TKohonenNetwork::LabelFromMap(Data* coords, Data* map) {
    const char* where = "TKohonenNetwork::LabelFromMap";
    if (!coords || !map) throw TException("Null data pointer", "Null Pointer Parameter", where, nullptr);
    if (coords->IsEmpty()) Refuse("Coordinate data set holds no rows", where);
    if (map->IsEmpty()) Refuse("Label map holds no rows", where);
    if (!map->IsLabelled()) Refuse("Label map has no labels", where);
    const int n = map->InputCount();
    if (n != coords->OutputCount())
        Refuse("Label map has " + std::to_string(n) + " coordinate columns but the coordinate data set has " +
                   std::to_string(coords->OutputCount()) + " outputs",
               where);
    const std::vector<int> sizes = InferMapSize(*map);

    // The map must be the whole grid those sizes describe, unit by unit;
    // otherwise the sizes were not seen right and lookups would name wrong units.
    int64_t units = 1;
    for (int s : sizes) units *= s;
    bool whole = units == map->RowsHeld();
    std::vector<int> expected(static_cast<size_t>(n));
    for (int32_t r = 0; whole && r < map->RowsHeld(); ++r) {
        IndexToCoords(n, sizes.data(), r, expected.data());
        const double* got = map->InputsOf(map->SlotOfAge(r));
        for (int k = 0; k < n; ++k)
            if (got[k] != expected[k]) whole = false;
    }
    if (!whole) Refuse("Label map is not a whole grid whose sizes can be inferred", where);

    auto result = std::make_unique<Data>(coords->RowsHeld(), 0, 0, true);
    std::vector<int> cell(static_cast<size_t>(n));
    for (int32_t r = 0; r < coords->RowsHeld(); ++r) {
        const double* at = coords->OutputsOf(coords->SlotOfAge(r));
        for (int k = 0; k < n; ++k) {
            // Fractions are dropped, so 2.9 selects cell 2 in a dimension of size 3. The test is
            // written in the negative so that NaN is refused as well, and it precedes the cast,
            // which needs a value in range.
            const double t = std::trunc(at[k]);
            if (!(t >= 0.0 && t < sizes[k])) Refuse("Coordinates outside the map", where);
            cell[k] = static_cast<int>(t);
        }
        // The grid check above makes unit u the row of age u, so the index is also a valid age.
        const int u = CoordsToIndex(n, sizes.data(), cell.data());
        result->AddRow(nullptr, nullptr, map->LabelsOf(map->SlotOfAge(u)));
    }
    return result;
}

} // namespace nimbrel
