#include "nbcore/neuralnets/NetLimits.h"

#include "nbcore/base/Random.h"

namespace nimbrel {

double RandomWeight(double low, double high) {
    const int r = Rand();
    return low + (high - low) * static_cast<double>(r % 32767) / 32767.0;
}

} // namespace nimbrel
