/*
 * Holds the map network itself: its construction, its grid sizes, the winner search and the
 * conversion between unit numbers and grid coordinates. Units are numbered in row-major order,
 * with the last dimension running fastest, and the trainer and map operations rely on that
 * numbering. The grid sizes are stored apart from the layers, so the two can disagree while a
 * network is being put together. CheckMap tests that they agree and that the layers and links form
 * a map, and it should pass before the sizes and weights are used together.
 */
#include "nbcore/kohonen/KohonenNetwork.h"

#include <cstdint>
#include <string>
#include <utility>

#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel {

namespace {

const char* const kBadParameter = "Bad Parameter";

[[noreturn]] void Refuse(const std::string& detail, const char* where) {
    throw TException(detail, kBadParameter, where, nullptr);
}

// Checks a shape and returns its number of units, before anything is allocated.
int CheckedUnits(int dimensions, const int* sizes, const char* where) {
    if (dimensions < 1 || dimensions > kMaxMapDimensions)
        Refuse("Invalid number of map dimensions: " + std::to_string(dimensions), where);
    int64_t units = 1;
    for (int k = 0; k < dimensions; ++k) {
        if (sizes[k] < 1) Refuse("Invalid map size: " + std::to_string(sizes[k]), where);
        // The limit is tested after each factor, so an oversized product is refused before further
        // dimensions can multiply it.
        units *= sizes[k];
        if (units > kMaxLayerNeurons) Refuse("Map too large: more than " + std::to_string(kMaxLayerNeurons) + " units", where);
    }
    return static_cast<int>(units);
}

} // namespace

// Returns the unit with the smallest squared distance to x, or -1 if none is below 1e30. NaN
// distances fail every comparison and so never win. The comparisons are strict, so the lowest unit
// number wins a tie: distances 4, 1, 1 and 9 give unit 1.
int NearestUnit(const double* x, const double* w, int nIn, int nUnits) {
    // Four units side by side: independent sums, each over the inputs in
    // order, compared in unit order afterwards, so the result is that of the
    // plain loop.
    const size_t stride = static_cast<size_t>(nIn);
    double best = 1.0e30;
    int winner = -1;
    int u = 0;
    for (; u + 4 <= nUnits; u += 4, w += 4 * stride) {
        const double* w0 = w;
        const double* w1 = w + stride;
        const double* w2 = w + 2 * stride;
        const double* w3 = w + 3 * stride;
        double d0 = 0.0, d1 = 0.0, d2 = 0.0, d3 = 0.0;
        for (int i = 0; i < nIn; ++i) {
            const double xi = x[i];
            const double e0 = xi - w0[i];
            const double e1 = xi - w1[i];
            const double e2 = xi - w2[i];
            const double e3 = xi - w3[i];
            d0 += e0 * e0;
            d1 += e1 * e1;
            d2 += e2 * e2;
            d3 += e3 * e3;
        }
        // Mostly none of the four beats the best so far: one test for all.
        if (!((d0 < best) | (d1 < best) | (d2 < best) | (d3 < best))) continue;
        if (d0 < best) best = d0, winner = u;
        if (d1 < best) best = d1, winner = u + 1;
        if (d2 < best) best = d2, winner = u + 2;
        if (d3 < best) best = d3, winner = u + 3;
    }
    // Takes the units left over from the groups of four: with 10 units, 8 and 9. Both u and w
    // already stand at the first of them.
    for (; u < nUnits; ++u, w += stride) {
        double d = 0.0;
        for (int i = 0; i < nIn; ++i) {
            const double e = x[i] - w[i];
            d += e * e;
        }
        if (d < best) best = d, winner = u;
    }
    return winner;
}

// All the checks come before Init, so a refused shape costs no layer or weight storage. The
// finished network has the form that CheckMap asks for: three layers, with only layer 1 linked to
// layer 2.
TKohonenNetwork::TKohonenNetwork(int inputs, int dimensions, const std::vector<int>& sizes) {
    const char* where = "TKohonenNetwork::TKohonenNetwork";
    if (inputs < 1 || inputs > kMaxLayerNeurons) Refuse("Invalid number of inputs: " + std::to_string(inputs), where);
    if (dimensions < 1 || dimensions > kMaxMapDimensions)
        Refuse("Invalid number of map dimensions: " + std::to_string(dimensions), where);
    if (static_cast<int64_t>(sizes.size()) != dimensions)
        Refuse("Number of dimensions does not match number of array elements", where);
    const int units = CheckedUnits(dimensions, sizes.data(), where);
    // The product is formed in 64 bits because inputs and units can each be within their own
    // limits while their product is too large for an int.
    if (int64_t{inputs} * units > kMaxPairWeights) Refuse("Map too large: too many weights", where);
    Init(3);
    SetLayer(0, std::make_unique<TSimpleLayer>(this, 0, 0));
    SetLayer(1, std::make_unique<TSimpleInputLayer>(this, 1, inputs));
    SetLayer(2, std::make_unique<TSimpleLayer>(this, 2, units));
    GetLayer(0).SetActivation(ActError);
    GetLayer(2).SetActivation(ActLinear);
    Connect(1, 2);
    dims.assign(sizes.begin(), sizes.begin() + dimensions);
}

// Leaves the grid sizes empty, so CheckMap refuses the network until layers, links and dimensions
// have been supplied.
TKohonenNetwork::TKohonenNetwork() { Init(3); }

std::unique_ptr<TBasicNetwork> TKohonenNetwork::Clone() const {
    return std::make_unique<TKohonenNetwork>(*this);
}

void TKohonenNetwork::RandomizeWeights(double low, double high) { GetConnections(1, 2).RandomizeWeights(low, high); }

// The caller provides room for one int per dimension. Without dimensions nothing is written, and a
// null pointer is then accepted.
void TKohonenNetwork::GetDimensions(int* sizes) const {
    if (dims.empty()) return;
    NB_CHECK(sizes != nullptr);
    for (size_t k = 0; k < dims.size(); ++k) sizes[k] = dims[k];
}

// Zero clears the sizes without looking at the pointer. Otherwise a map layer that already exists
// must have exactly as many units as the grid: with 6 units, 3 by 2 may replace 2 by 3, but 2 by 4
// is refused and the old sizes stay. Without a map layer the sizes are taken as given, and
// CheckMap compares them later.
void TKohonenNetwork::SetDimensions(int number, const int* sizes) {
    const char* where = "TKohonenNetwork::SetDimensions";
    if (number == 0) {
        dims.clear();
        return;
    }
    if (sizes == nullptr) throw TException("Null sizes", "Null Pointer Parameter", where, nullptr);
    const int units = CheckedUnits(number, sizes, where);
    if (HasLayer(2) && GetLayer(2).Count() != units)
        Refuse("Map size " + std::to_string(units) + " does not match the map layer's " +
                   std::to_string(GetLayer(2).Count()) + " units",
               where);
    dims.assign(sizes, sizes + number);
}

// The layer tests come first because the counts and connections read further down depend on those
// layers being there.
void TKohonenNetwork::CheckMap(const char* where) const {
    if (nLayers != 3 || inLayer != 1 || outLayer != 2 || !HasLayer(0) || !HasLayer(1) || !HasLayer(2))
        Refuse("A Kohonen map needs three layers, the input layer 1 and the map layer 2", where);
    if (InputCount() < 1) Refuse("A Kohonen map needs at least one input", where);
    if (dims.empty()) Refuse("Kohonen map without dimensions", where);
    int64_t units = 1;
    for (int s : dims) units *= s;  // each size is at least 1 and the product was checked
    if (units != UnitCount())
        Refuse("Map size " + std::to_string(units) + " does not match the map layer's " +
                   std::to_string(UnitCount()) + " units",
               where);
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            if ((from != 1 || to != 2) && GetConnections(from, to).IsConnected())
                Refuse("A Kohonen map links only its input layer to its map layer", where);
    // Called for its checks alone; the returned reference is not needed.
    MapWeights(where);
}

// The cast yields null for any other kind of connection, which is how a map that is not fully
// connected is recognised. The size test then guarantees that indexing by unit and input stays
// within the weights the layers call for.
const TMatrixConnections& TKohonenNetwork::MapWeights(const char* where) const {
    const auto* c = dynamic_cast<const TConnectedConnections*>(&GetConnections(1, 2));
    if (!c) Refuse("The input and map layers of a Kohonen map must be fully connected", where);
    if (c->FromCount() != GetLayer(1).Count() || c->ToCount() != GetLayer(2).Count())
        Refuse("The weights of the Kohonen map do not match its layers", where);
    return *c;
}

TMatrixConnections& TKohonenNetwork::MapWeights(const char* where) {
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the const away is allowed because this object is not const here.
    return const_cast<TMatrixConnections&>(std::as_const(*this).MapWeights(where));
}

// Copies the winner's weight vector out, so the weights buffer needs one double per input, not per
// unit. It is written only after the search has succeeded.
int TKohonenNetwork::Winner(const double* inputs, double* weights) const {
    const char* where = "TKohonenNetwork::Winner";
    const TMatrixConnections& c = MapWeights(where);
    const int nIn = c.FromCount();
    const int u = NearestUnit(inputs, c.WeightData(), nIn, c.ToCount());
    if (u < 0) Refuse("No winning unit: inputs or weights too large or not numbers", where);
    const double* row = c.WeightData() + static_cast<size_t>(u) * nIn;
    for (int i = 0; i < nIn; ++i) weights[i] = row[i];
    return u;
}

// The output of a map is the weight vector of its winner; the unit number is dropped.
void TKohonenNetwork::Recall(const double* inputs, double* outputs) { Winner(inputs, outputs); }

int TKohonenNetwork::CoordsToIndex(const int* coords) const {
    return CoordsToIndex(GetNumDimensions(), dims.data(), coords);
}

// With sizes 2, 3, 4 and coordinates (1,2,3) the index goes 1, then 1 * 3 + 2 = 5, then 5 * 4 + 3
// = 23. The first size is never read. Each coordinate must lie within its size, or the index names
// a different cell: in a 2 by 3 grid (0,5) gives 5, just as (1,2) does.
int TKohonenNetwork::CoordsToIndex(int dimensions, const int* sizes, const int* coords) {
    NB_CHECK(dimensions != 0);
    int64_t index = coords[0];
    for (int k = 1; k < dimensions; ++k) index = index * sizes[k] + coords[k];
    NB_CHECK(index >= INT32_MIN && index <= INT32_MAX);
    return static_cast<int>(index);
}

void TKohonenNetwork::IndexToCoords(int index, int* coords) const {
    IndexToCoords(GetNumDimensions(), dims.data(), index, coords);
}

// The inverse of CoordsToIndex, peeling off the last dimension first: with sizes 2, 3, 4, index 23
// leaves 3 and 5, then 2 and 1, giving (1,2,3).
void TKohonenNetwork::IndexToCoords(int dimensions, const int* sizes, int index, int* coords) {
    NB_CHECK(dimensions != 0);
    for (int k = dimensions - 1; k >= 1; --k) {
        NB_CHECK(sizes[k] != 0);
        coords[k] = index % sizes[k];
        index /= sizes[k];
    }
    // What remains is not reduced by the first size, so an index past the grid shows up as a first
    // coordinate that is too large.
    coords[0] = index;
}

} // namespace nimbrel
