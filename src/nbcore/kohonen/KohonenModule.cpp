/*
 * Trains a map by pulling the winning unit and its grid neighbours towards each input row. Single
 * steps work directly on the network's weights, while epochs load them into a blocked copy and
 * store them back at the end. Both find the winner first and then let ForEachRun turn the radii
 * into runs of consecutive units to move. The work arrays belong to the trainer and are
 * overwritten by each step, so one trainer cannot run two steps at once. The network is held
 * weakly, and each public training call locks it and checks its shape again before touching
 * weights.
 */
#include "nbcore/kohonen/KohonenModule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

#include "nbcore/data/Data.h"
#include "nbcore/kohonen/RowReader.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetData.h"

namespace nimbrel {

namespace {

const char* const kBadParameter = "Bad Parameter";

[[noreturn]] void Refuse(const std::string& detail, const char* where) {
    throw TException(detail, kBadParameter, where, nullptr);
}

// Radii beyond every map size all give the whole map; this keeps the box
// arithmetic in range.
constexpr int kMaxRadius = 100000000;

// The radius an epoch uses: truncated towards zero. Every radius at or below
// -1 gives an empty box, every one beyond the map the whole map.
int EpochRadius(double r) {
    if (!(r > -1.0)) return -1;  // NaN too
    if (r >= kMaxRadius) return kMaxRadius;
    return static_cast<int>(std::trunc(r));
}

// Runs inside the constructor's initializer list. Since nDims_ is declared before nIn_ and
// nUnits_, the null test here comes before their uses of the network pointer; reordering those
// members would break that.
const TKohonenNetwork& CheckedMap(const std::shared_ptr<TKohonenNetwork>& network) {
    const char* where = "TKohonenModule::TKohonenModule";
    if (!network) throw TException("Null network pointer", "Null Pointer Parameter", where, nullptr);
    network->CheckMap(where);
    return *network;
}

} // namespace

TKohonenModule::TKohonenModule(const std::shared_ptr<TKohonenNetwork>& network)
    : network_(network), nDims_(CheckedMap(network).GetNumDimensions()), nIn_(network->InputCount()),
      nUnits_(network->UnitCount()), progress_(&std::cerr), blocks_(nIn_, nUnits_) {
    sizes_ = network->Dimensions();
    winnerCoords_.resize(static_cast<size_t>(nDims_));
    lower_.resize(static_cast<size_t>(nDims_));
    upper_.resize(static_cast<size_t>(nDims_));
    current_.resize(static_cast<size_t>(nDims_));
    intRadii_.resize(static_cast<size_t>(nDims_));
}

// Callers keep the returned pointer in a local variable for the whole call, since the raw weight
// pointer they work with belongs to the network.
std::shared_ptr<TKohonenNetwork> TKohonenModule::Network(const char* where) const {
    std::shared_ptr<TKohonenNetwork> net = network_.lock();
    if (!net)
        throw TException("The network of this trainer no longer exists", "Null Pointer Parameter", where, nullptr);
    return net;
}

double* TKohonenModule::Weights(TKohonenNetwork& network, const char* where) const {
    // Comparing the dimensions as well as the counts catches a reshape that keeps the unit count,
    // such as 2 by 3 turned into 3 by 2, for which the stored sizes_ would give wrong neighbours.
    TMatrixConnections& c = network.MapWeights(where);
    if (c.FromCount() != nIn_ || c.ToCount() != nUnits_ || network.Dimensions() != sizes_)
        Refuse("The network no longer has the shape this trainer was made for", where);
    return c.WeightData();
}

void TKohonenModule::CheckData(const Data* data, const char* where) const {
    CheckDataFits(data, nIn_, -1, where);
}

template <class MoveRun>
void TKohonenModule::ForEachRun(int winner, const int* radii, MoveRun&& move) {
    if (!radii) {
        move(winner, 1);
        return;
    }
    TKohonenNetwork::IndexToCoords(nDims_, sizes_.data(), winner, winnerCoords_.data());
    for (int k = 0; k < nDims_; ++k) {
        const int64_t c = winnerCoords_[k];
        const int64_t lo = std::max<int64_t>(0, c - radii[k]);
        const int64_t hi = std::min<int64_t>(sizes_[k], c + radii[k] + 1);
        // A radius of -1 gives lo = c + 1 and hi = c. One such dimension is enough to empty the
        // box, and then not even the winner moves.
        if (lo >= hi) return;  // an empty box moves nothing
        lower_[k] = current_[k] = static_cast<int>(lo);
        upper_[k] = static_cast<int>(hi);
    }
    // The box in row-major order is a series of runs of consecutive units:
    // along the last dimension, and across the dimensions after `outer` that
    // the box spans whole. Units move independently, so a run moves at once.
    int outer = nDims_ - 1;
    int64_t inner = 1;
    while (outer > 0 && lower_[outer] == 0 && upper_[outer] == sizes_[outer]) inner *= sizes_[outer--];
    const int run = static_cast<int>((upper_[outer] - lower_[outer]) * inner);
    for (int k = outer + 1; k < nDims_; ++k) current_[k] = 0;
    for (;;) {
        move(TKohonenNetwork::CoordsToIndex(nDims_, sizes_.data(), current_.data()), run);
        int k = outer - 1;
        // Advances the dimensions before the run like an odometer, resetting each to its lower
        // bound on a carry. A carry out of dimension 0 leaves k at -1 and ends the loop.
        for (; k >= 0; --k) {
            if (++current_[k] < upper_[k]) break;
            current_[k] = lower_[k];
        }
        if (k < 0) break;
    }
}

// The winner is settled before any weight changes. With rate 0.5, a weight of 2 and an input of 4
// the weight becomes 3.
void TKohonenModule::StepOn(double* w, const double* x, double rate, const int* radii) {
    const int u = NearestUnit(x, w, nIn_, nUnits_);
    if (u < 0) Refuse("No winning unit: inputs or weights too large or not numbers", "TKohonenModule::Step");
    ForEachRun(u, radii, [&](int first, int count) {
        for (double* row = w + static_cast<size_t>(first) * nIn_; count > 0; --count, row += nIn_)
            for (int i = 0; i < nIn_; ++i) row[i] += rate * (x[i] - row[i]);
    });
}

void TKohonenModule::EpochOn(double* w, const Data& data, double rate, const int* radii) {
    // The epoch works on the blocked copy, which goes back into the network
    // at its end, or at the row that finds no winner.
    blocks_.Load(w);
    TRowReader reader(data);
    const int32_t rows = reader.Rows();
    for (int32_t r = 0; r < rows; ++r) {
        const double* x = reader.Inputs(r);
        const int u = blocks_.Nearest(x);
        if (u < 0) {
            // Refuse throws, so the store at the end would be skipped; storing here keeps the
            // moves made by the earlier rows.
            blocks_.Store(w);
            Refuse("No winning unit: inputs or weights too large or not numbers", "TKohonenModule::Step");
        }
        ForEachRun(u, radii, [&](int first, int count) { blocks_.Move(first, count, x, rate); });
    }
    blocks_.Store(w);
}

void TKohonenModule::Step(const double* input, double rate, const int* radii) {
    const char* where = "TKohonenModule::Step";
    if (!input) throw TException("Null input pointer", "Null Pointer Parameter", where, nullptr);
    std::shared_ptr<TKohonenNetwork> net = Network(where);
    StepOn(Weights(*net, where), input, rate, radii);
}

void TKohonenModule::Epoch(Data* data, double rate, const int* radii) {
    const char* where = "TKohonenModule::Epoch";
    std::shared_ptr<TKohonenNetwork> net = Network(where);
    double* w = Weights(*net, where);
    CheckData(data, where);
    EpochOn(w, *data, rate, radii);
}

// The radii decay in the caller's vector, but the rate is a copy, so a caller who continues
// training must work out the decayed rate itself. An epoch that throws leaves its radii already
// decayed.
void TKohonenModule::Train(Data* data, double rate, std::vector<double>* radii, int epochs, double rateFactor,
                           double radiusFactor) {
    const char* where = "TKohonenModule::Train";
    std::shared_ptr<TKohonenNetwork> net = Network(where);
    double* w = Weights(*net, where);
    CheckData(data, where);
    if (!std::isfinite(rate) || !std::isfinite(rateFactor) || !std::isfinite(radiusFactor))
        Refuse("Learning rate and schedule factors must be numbers", where);
    if (radii) {
        if (radii->size() < static_cast<size_t>(nDims_))
            Refuse("Too few neighbourhood radii: " + std::to_string(nDims_) + " needed", where);
        for (int k = 0; k < nDims_; ++k)
            if (!std::isfinite((*radii)[k])) Refuse("Neighbourhood radii must be numbers", where);
    }
    for (int e = 0; e < epochs; ++e) {
        // Both decays come before the epoch they govern.
        if (radii) {
            *progress_ << e << ' ';
            for (int k = 0; k < nDims_; ++k) {
                double& r = (*radii)[k];
                // The excess over 1 shrinks, not the radius itself: with factor 0.5 a radius of 5
                // goes to 3, 2, 1.5 and 1.25, used as 3, 2, 1 and 1. The immediate neighbours thus
                // keep moving under such a factor.
                r = (r - 1.0) * radiusFactor + 1.0;
                intRadii_[k] = EpochRadius(r);
            }
        }
        rate *= rateFactor;
        EpochOn(w, *data, rate, radii ? intRadii_.data() : nullptr);
    }
}

} // namespace nimbrel
