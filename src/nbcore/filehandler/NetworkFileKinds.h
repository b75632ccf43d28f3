#pragma once
// The parts of the network file that belong to the Kohonen map and the Nerix
// network: what the writer asks of their classes and what the reader makes.
// Kept apart so the generic writer and reader need no knowledge of them.
#include <memory>
#include <vector>

namespace nimbrel {

class TBasicNetwork;
class TBasicLayer;
class TBasicConnections;

namespace netfile {

// ---- writer ----
// The map's dimension sizes; false when the network is no Kohonen map.
bool MapDimensions(const TBasicNetwork& network, std::vector<int>& sizes);
// Membership-function counts per input of a condition layer, or per output of
// a Nerix output layer; false when the layer is not of that kind.
bool InputMFCounts(const TBasicLayer& layer, std::vector<int>& counts);
bool OutputMFCounts(const TBasicLayer& layer, std::vector<int>& counts);

// ---- reader ----
std::unique_ptr<TBasicNetwork> MakeEmptyKohonen();
std::unique_ptr<TBasicNetwork> MakeEmptyNerix();
std::unique_ptr<TBasicLayer> MakeConditionLayer(TBasicNetwork& network, int number, int count);
std::unique_ptr<TBasicLayer> MakeNerixOutputLayer(TBasicNetwork& network, int number, int count);
// counts are checked by the caller: at least 2 each, adding up to what the
// layers need.
void SetInputMFs(TBasicLayer& layer, const std::vector<int>& counts);
void SetOutputMFs(TBasicLayer& layer, const std::vector<int>& counts);
void SetMapDimensions(TBasicNetwork& network, const std::vector<int>& sizes);
std::unique_ptr<TBasicConnections> MakeToConditionConnections(TBasicNetwork& network, int from, int to);
std::unique_ptr<TBasicConnections> MakeToOutputConnections(TBasicNetwork& network, int from, int to);
// The network's own whole-structure check, for the kinds that have one.
void CheckWhole(TBasicNetwork& network, const char* where);

} // namespace netfile
} // namespace nimbrel
