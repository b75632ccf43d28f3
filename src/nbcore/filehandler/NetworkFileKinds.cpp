/*
 * Adapts the generic network file code to the Kohonen and Nerix classes through run-time casts.
 * The queries return false when the cast fails and leave the caller's vector as it was, while the
 * setters take the right kind as a precondition and enforce it with NB_CHECK. The makers hand back
 * owning pointers, and no state is kept between calls.
 */
#include "nbcore/filehandler/NetworkFileKinds.h"

#include "nbcore/base/TException.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"

namespace nimbrel::netfile {

bool MapDimensions(const TBasicNetwork& network, std::vector<int>& sizes) {
    const auto* map = dynamic_cast<const TKohonenNetwork*>(&network);
    if (!map) return false;
    sizes = map->Dimensions();
    return true;
}

bool InputMFCounts(const TBasicLayer& layer, std::vector<int>& counts) {
    const auto* cond = dynamic_cast<const TConditionLayer*>(&layer);
    if (!cond) return false;
    counts = cond->MFCounts();
    return true;
}

bool OutputMFCounts(const TBasicLayer& layer, std::vector<int>& counts) {
    const auto* out = dynamic_cast<const TNerixOutputLayer*>(&layer);
    if (!out) return false;
    counts = out->MFCounts();
    return true;
}

std::unique_ptr<TBasicNetwork> MakeEmptyKohonen() { return std::make_unique<TKohonenNetwork>(); }
std::unique_ptr<TBasicNetwork> MakeEmptyNerix() { return std::make_unique<TNerix>(); }

std::unique_ptr<TBasicLayer> MakeConditionLayer(TBasicNetwork& network, int number, int count) {
    return std::make_unique<TConditionLayer>(&network, number, count);
}

std::unique_ptr<TBasicLayer> MakeNerixOutputLayer(TBasicNetwork& network, int number, int count) {
    return std::make_unique<TNerixOutputLayer>(&network, number, count);
}

// The first argument of SetMFs is the number of inputs: counts {2, 3} describe two inputs, and the
// reader has checked that the layer then has 5 neurons.
void SetInputMFs(TBasicLayer& layer, const std::vector<int>& counts) {
    auto* cond = dynamic_cast<TConditionLayer*>(&layer);
    NB_CHECK(cond != nullptr);
    cond->SetMFs(static_cast<int>(counts.size()), counts);
}

void SetOutputMFs(TBasicLayer& layer, const std::vector<int>& counts) {
    auto* out = dynamic_cast<TNerixOutputLayer*>(&layer);
    NB_CHECK(out != nullptr);
    // Unlike SetInputMFs, the total is passed here and not the number of variables: counts {2, 3}
    // give 5.
    int actions = 0;
    for (int c : counts) actions += c; // the caller bounded the sum
    out->SetMFs(actions, counts);
}

void SetMapDimensions(TBasicNetwork& network, const std::vector<int>& sizes) {
    auto* map = dynamic_cast<TKohonenNetwork*>(&network);
    NB_CHECK(map != nullptr);
    map->SetDimensions(static_cast<int>(sizes.size()), sizes.data());
}

std::unique_ptr<TBasicConnections> MakeToConditionConnections(TBasicNetwork& network, int from, int to) {
    return std::make_unique<TToConditionConnections>(&network, from, to);
}

std::unique_ptr<TBasicConnections> MakeToOutputConnections(TBasicNetwork& network, int from, int to) {
    return std::make_unique<TToOutputConnections>(&network, from, to);
}

// A network that is neither kind passes through without a check. Both checks look at the finished
// network, so the reader calls this after the last connection.
void CheckWhole(TBasicNetwork& network, const char* where) {
    if (auto* nerix = dynamic_cast<TNerix*>(&network)) nerix->CheckStructure("", where);
    if (auto* map = dynamic_cast<TKohonenNetwork*>(&network)) map->CheckMap(where);
}

} // namespace nimbrel::netfile
