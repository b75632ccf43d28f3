#pragma once
// Arithmetic between two bounds, or a value and a bound, that never forms a
// difference beyond the double range on the way to a result within it
// (bounds of -1e308 and 1e308 are finite, their difference is not). Each
// function computes the plain formula, whose bits every ordinary value keeps,
// and only when that overflows the same formula on halved operands: halving
// is exact and commutes with rounding, so the halved form gives the true
// result as the plain one would have had room to.
#include <cmath>

namespace nimbrel {

// (a - b) / (c - d).
inline double DifferenceRatio(double a, double b, double c, double d) {
    const double n = a - b, r = c - d;
    if (std::isfinite(n) && std::isfinite(r)) [[likely]]
        return n / r;
    return (a / 2 - b / 2) / (c / 2 - d / 2);
}

// x * (high - low) + low: the point a fraction x of the way from low to high.
// Not finite only when the true result lies beyond the double range (or an
// operand is not finite).
inline double PointInRange(double x, double low, double high) {
    const double v = x * (high - low) + low;
    if (std::isfinite(v)) [[likely]]
        return v;
    return 2 * (x * (high / 2 - low / 2) + low / 2);
}

} // namespace nimbrel
