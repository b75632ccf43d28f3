#pragma once
// The self-organising map: an input layer fully connected to a map layer of
// units laid out on a grid of one or more dimensions. Unit u's weight vector
// (its weights from the inputs) is row u of the dense input-to-map matrix, so
// the winner search runs over one contiguous block.
//
// Grid order is row-major, the last dimension running fastest: the unit at
// (c0, ..., c(n-1)) has index ((c0 * s1 + c1) * s2 + c2) ... * s(n-1) + c(n-1).
#include <memory>
#include <vector>

#include "nbcore/base/TKQstructure.h"
#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel {

class Data;
class TMatrixConnections;

// Limits on map shapes (sizes come from commands and files).
constexpr int kMaxMapDimensions = 1000;

// Index of the unit whose weight vector (row u of w, nIn values) is nearest x
// in squared Euclidean distance, each distance summed input by input; ties go
// to the lowest index. -1 when no distance is below 1.0e30 (huge or non-number
// values).
int NearestUnit(const double* x, const double* w, int nIn, int nUnits);

class TKohonenNetwork : public TConnectedNetwork {
public:
    // Bias slot (no neurons), input layer, map layer of the product of the
    // sizes; every weight 0.0. Refuses sizes and counts it cannot hold.
    TKohonenNetwork(int inputs, int dimensions, const std::vector<int>& sizes);
    // Three empty layer slots and no dimensions, for the network file reader,
    // which builds the layers, calls SetDimensions and then CheckMap.
    TKohonenNetwork();
    TKohonenNetwork(const TKohonenNetwork&) = default;
    TKohonenNetwork& operator=(const TKohonenNetwork&) = default;

    std::unique_ptr<TBasicNetwork> Clone() const override;
    const char* GetNetworkType() const override { return "Kohonen"; }
    // Only the input-to-map pair has weights.
    void RandomizeWeights(double low, double high) override;
    // outputs (one per input) receive the winner's weight vector.
    void Recall(const double* inputs, double* outputs) override;

    int GetNumDimensions() const { return static_cast<int>(dims.size()); }
    const std::vector<int>& Dimensions() const { return dims; }
    void GetDimensions(int* sizes) const;
    // Replaces the sizes (0 leaves none). Each size must be at least 1; when
    // the map layer exists the sizes must multiply to its neuron count.
    void SetDimensions(int number, const int* sizes);

    int InputCount() const { return GetLayer(1).Count(); }
    int UnitCount() const { return GetLayer(2).Count(); }

    // Throws TException (where-text `where`) unless the network is a whole
    // map: three layers, input 1 and output 2, at least one input and one
    // dimension, sizes multiplying to the map layer's count, a dense
    // input-to-map pair of that shape and no other connected pair.
    void CheckMap(const char* where) const;

    // The winner's index; its weight vector is copied into weights (one per input).
    int Winner(const double* inputs, double* weights) const;

    int CoordsToIndex(const int* coords) const;
    static int CoordsToIndex(int dimensions, const int* sizes, const int* coords);
    void IndexToCoords(int index, int* coords) const;
    static void IndexToCoords(int dimensions, const int* sizes, int index, int* coords);

    // Map operations. Each reads the rows the data set holds, oldest first,
    // each once, through its column selections, and leaves its cursor alone.
    // The options record is taken over and deleted unread.
    //
    // One row per unit in unit order: the unit's coordinates as inputs, no
    // outputs, and the first labels of the rows the unit won (equal names
    // adding their weights). The data set must carry labels.
    std::unique_ptr<Data> LabelMap(Data* data, std::unique_ptr<TKQstructure> options = nullptr) const;
    // One row per row of data: its inputs, and the winner's coordinates as outputs.
    std::unique_ptr<Data> MapToCoordinates(Data* data, std::unique_ptr<TKQstructure> options = nullptr) const;
    // One row per coordinate row (outputs = grid coordinates, as MapToCoordinates
    // makes), holding only the label list of the label-map row (as LabelMap
    // makes) of the unit the coordinates point at. Coordinates are truncated
    // towards zero; ones outside the map, and label maps that are not a whole
    // grid, are refused.
    static std::unique_ptr<Data> LabelFromMap(Data* coords, Data* map);
    // The sizes of the map that a label map describes. A dimension after the
    // first with a single unit cannot be seen; LabelFromMap refuses such maps.
    static std::vector<int> InferMapSize(const Data& map);

    // The input-to-map weights (unit u's vector is row u), checked against
    // the layers' counts.
    const TMatrixConnections& MapWeights(const char* where) const;
    TMatrixConnections& MapWeights(const char* where);

private:
    std::vector<int> dims;
};

} // namespace nimbrel
