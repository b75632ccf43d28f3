// Kohonen map commands: "map" makes the label map of a map (one row per unit
// with the labels of the training rows it won), "label" gives the rows of a
// coordinate data set the labels of the units they fall on.
#include <memory>
#include <string>

#include "interp/core/TInterpreter.h"
#include "nbcore/data/Data.h"
#include "nbcore/kohonen/KohonenNetwork.h"

namespace nimbrel {

namespace {

// A Kohonen node may hold the map as itself or as a network read from a file.
std::shared_ptr<TKohonenNetwork> KohonenOf(const TRegistryNode& node) {
    if (node.Holds<TKohonenNetwork>()) return node.Get<TKohonenNetwork>();
    auto map = std::dynamic_pointer_cast<TKohonenNetwork>(node.Get<TBasicNetwork>());
    NB_CHECK(map != nullptr);
    return map;
}

// An alias tag without a word after it names nothing.
bool GetAlias(std::string_view line, const char* tag, std::string& alias) {
    return GetValueToken(line, tag, alias) == TOKEN_OK && !alias.empty();
}

} // namespace

int TInterpreter::Map(std::string_view line) {
    std::string network, input, output;
    if (!GetAlias(line, "network", network)) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    const TRegistryNode& net = *Find(network);
    if (net.GetType() != TYPE_KOHONEN) return Fail(network + " is not a Kohonen network");

    if (!GetAlias(line, "input", input)) return Fail("tag input not found");
    if (RefuseReserved(input) || RefuseMissing(input)) return -1;
    const TRegistryNode& in = *Find(input);
    if (in.GetType() != TYPE_DATA) return Fail(input + " is not of type Data");

    if (!GetAlias(line, "output", output)) return Fail("tag output not found");
    if (RefuseReserved(output) || RefuseExisting(output)) return -1;

    // The label map is made of the rows' labels; a set without any gives nothing to map.
    std::shared_ptr<Data> data = in.Get<Data>();
    if (!data->IsLabelled()) return Fail(input + " has no row labels");
    std::shared_ptr<Data> map = KohonenOf(net)->LabelMap(data.get());
    Register(output, std::move(map), TYPE_DATA);
    return SUCCESS;
}

int TInterpreter::Label(std::string_view line) {
    std::string network, mapAlias, coordAlias, output;
    if (!GetAlias(line, "network", network)) return Fail("tag network not found");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    // The labels come from the map alone; the network is only checked.
    if (Find(network)->GetType() != TYPE_KOHONEN) return Fail(network + " is not of type Kohonen");

    if (!GetAlias(line, "map", mapAlias)) return Fail("tag map not found");
    if (RefuseReserved(mapAlias) || RefuseMissing(mapAlias)) return -1;
    const TRegistryNode& mapNode = *Find(mapAlias);
    if (mapNode.GetType() != TYPE_DATA) return Fail(mapAlias + " is not of type data");

    if (!GetAlias(line, "coord", coordAlias)) return Fail("tag coord not found");
    if (RefuseReserved(coordAlias) || RefuseMissing(coordAlias)) return -1;
    const TRegistryNode& coordNode = *Find(coordAlias);
    if (coordNode.GetType() != TYPE_DATA) return Fail(coordAlias + " is not of type data");

    if (!GetAlias(line, "output", output)) return Fail("tag output not found");
    if (RefuseReserved(output) || RefuseExisting(output)) return -1;

    std::shared_ptr<Data> map = mapNode.Get<Data>();
    std::shared_ptr<Data> coords = coordNode.Get<Data>();
    // Each coordinate row needs one coordinate per column of the map.
    if (map->InputCount() != coords->OutputCount())
        return Fail(mapAlias + " has " + std::to_string(map->InputCount()) + " coordinate columns but " + coordAlias +
                    " has " + std::to_string(coords->OutputCount()) + " coordinates per row");
    std::shared_ptr<Data> labels = TKohonenNetwork::LabelFromMap(coords.get(), map.get());
    Register(output, std::move(labels), TYPE_DATA);
    return SUCCESS;
}

} // namespace nimbrel
