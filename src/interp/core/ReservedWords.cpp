// The words no alias may be: tags are found by a search through the whole
// line, so an alias equal to a tag, kind or command word would be taken for it.
#include <array>
#include <string_view>

#include "interp/core/Tokeniser.h"
#include "nbcore/base/StrCase.h"

namespace nimbrel {

namespace {

constexpr std::array<std::string_view, 80> kReservedWords = {
    "action", "alias", "aliasexists", "bias", "BPTrainer", "classof", "condition", "coord",
    "copy", "create", "Data", "DataStats", "decay", "destination", "denormalise", "destroy",
    "dimensions", "elitism", "epochs", "filename", "Nerix", "NerixLabels", "layers", "GATrainer",
    "generations", "getnextrow", "getstats", "gettrained", "hidden", "input", "inputs",
    "inputcmaxs", "inputcmins", "inputgmax", "inputgmin", "Kohonen", "KohonenTrainer", "label",
    "labels", "labelnerix", "labelweights", "load", "LWFTrainer", "map", "mapdim", "maxweight",
    "method", "minweight", "MLP", "mode", "mutation", "Neighbourhood", "network", "normalise",
    "normalisation", "output", "outputs", "outputcmaxs", "outputcmins", "outputgmax",
    "outputgmin", "population", "purge", "purgedata", "query", "recall", "renerix", "resetdata",
    "rows", "rules", "run", "save", "selection", "shuffle", "source", "structureof",
    "terminating", "ThresholdIn", "ThresholdOut", "train",
};

} // namespace

bool IsReservedWord(std::string_view word) {
    for (std::string_view reserved : kReservedWords)
        if (EqualsNoCase(word, reserved)) return true;
    return false;
}

} // namespace nimbrel
