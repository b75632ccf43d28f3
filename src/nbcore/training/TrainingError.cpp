/*
 * Passes a finite error through unchanged and turns a NaN or infinite one into an exception; the
 * weights are copied and scanned only on that failing path.
 */
#include "nbcore/training/TrainingError.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel {

namespace {

bool AllWeightsFinite(TBasicNetwork& net) {
    std::vector<double> weights(static_cast<size_t>(std::max(net.GetNumWeights(1), 0)));
    const int n = net.GetWeights(weights.data(), 1);
    // The count returned by GetWeights bounds the scan; a negative one becomes 0, and an empty
    // range counts as finite.
    return std::all_of(weights.begin(), weights.begin() + std::max(n, 0), [](double w) { return std::isfinite(w); });
}

} // namespace

double CheckTrainingError(double error, TBasicNetwork* network, const char* where) {
    if (std::isfinite(error)) return error;
    std::string detail = "Training diverged: the error is not a finite number";
    if (network && !AllWeightsFinite(*network)) detail += " and the network's weights are no longer finite";
    throw TException(detail, "Training Diverged", where, nullptr);
}

} // namespace nimbrel
