#include "nbcore/neuralnets/NetLimits.h"

#include <cmath>

#include "nbcore/base/Random.h"

namespace nimbrel {

double RandomWeight(double low, double high) {
    const double k = static_cast<double>(Rand() % 32767);
    const double w = low + (high - low) * k / 32767.0;
    if (std::isfinite(w)) [[likely]]
        return w;
    // Bounds too far apart for their difference: the same on halved bounds
    // (exact), which stays within them.
    return 2 * (low / 2 + (high / 2 - low / 2) * k / 32767.0);
}

} // namespace nimbrel
