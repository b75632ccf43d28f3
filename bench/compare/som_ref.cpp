// A plain Kohonen map written for one map (the sizes are constants: build
// with -DMAP_I=inputs -DMAP_UNITS=units): for every row, the unit nearest to
// it (the smallest squared distance, the first of equals), then every unit
// moved towards the row, w += rate * (x - w). Times the training alone; then
// prints the quantisation error of the map (the mean over the rows of the
// distance to the nearest unit), which with 0 epochs is that of the given map.
//
//   som_ref DATA UNITS EPOCHS RATE
//
// DATA: rows of MAP_I inputs and one more number (a target, not used).
// UNITS: the map's weights, unit by unit, MAP_I numbers each.
#include <algorithm>
#include <cmath>

#include "RefCommon.h"

#if !defined(MAP_I) || !defined(MAP_UNITS)
#error "build with -DMAP_I=inputs -DMAP_UNITS=units"
#endif

namespace {

constexpr int nI = MAP_I, nUnits = MAP_UNITS;
double w[nUnits][nI];

int Nearest(const double* x, double& best) {
    int winner = 0;
    best = 1e300;
    for (int u = 0; u < nUnits; ++u) {
        double d = 0.0;
        for (int i = 0; i < nI; ++i) d += (x[i] - w[u][i]) * (x[i] - w[u][i]);
        if (d < best) {
            best = d;
            winner = u;
        }
    }
    return winner;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) ref::Fail("usage: som_ref DATA UNITS EPOCHS RATE");
    const int epochs = ref::IntArg(argv[3], "EPOCHS");
    const double rate = ref::RealArg(argv[4], "RATE");
    const std::vector<double> start = ref::ParseNumbers(ref::ReadFile(argv[2]));
    if (start.size() != sizeof w / sizeof(double)) ref::Fail("UNITS does not hold the map's weights");
    std::copy(start.begin(), start.end(), &w[0][0]);
    constexpr int columns = nI + 1;
    int rows = 0;
    const std::vector<double> data = ref::ReadTable(argv[1], columns, rows);

    double best = 0.0, winners = 0.0;
    const double t0 = ref::Seconds();
    for (int e = 0; e < epochs; ++e)
        for (int r = 0; r < rows; ++r) {
            const double* x = &data[static_cast<std::size_t>(r) * columns];
            winners += Nearest(x, best);
            for (int u = 0; u < nUnits; ++u)
                for (int i = 0; i < nI; ++i) w[u][i] += rate * (x[i] - w[u][i]);
        }
    const double seconds = ref::Seconds() - t0;
    double qerr = 0.0;
    for (int r = 0; r < rows; ++r) {
        Nearest(&data[static_cast<std::size_t>(r) * columns], best);
        qerr += std::sqrt(best);
    }
    std::printf("RESULT seconds=%.6f rows=%d winners=%.0f qerr=%.17g\n", seconds, rows, winners, qerr / rows);
    return 0;
}
