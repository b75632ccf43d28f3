#pragma once
// Trains a Kohonen map by the Kohonen rule: every row moves the winner, and
// the units in a box around it on the grid, towards the row. The trainer
// borrows its network: it holds a weak reference and fails with a clear
// error once the network is gone.
#include <iosfwd>
#include <memory>
#include <vector>

#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/kohonen/UnitBlocks.h"

namespace nimbrel {

class Data;

class TKohonenModule {
public:
    // Binds the trainer to a whole map (CheckMap) and makes its work arrays.
    explicit TKohonenModule(const std::shared_ptr<TKohonenNetwork>& network);

    // One update with learning rate `rate`. radii: null moves only the winner;
    // else one integer radius per dimension, and every unit of the box from
    // max(0, c - r) to min(size, c + r + 1) (exclusive) moves, in row-major
    // order, by w += rate * (x - w). A negative radius gives an empty box.
    void Step(const double* input, double rate, const int* radii);
    // One Step per row the data set holds, oldest first, each once.
    void Epoch(Data* data, double rate, const int* radii);
    // For each epoch e: with radii, writes e and a blank to the progress
    // stream and decays every radius in place, r := (r - 1) * radiusFactor + 1,
    // using r truncated towards zero; then rate := rate * rateFactor; then the
    // epoch. radii: null, or at least one per dimension. Everything is checked
    // before any weight or radius changes.
    void Train(Data* data, double rate, std::vector<double>* radii, int epochs, double rateFactor,
               double radiusFactor);

    // Where Train writes its epoch numbers (the standard error stream unless set).
    void SetProgressStream(std::ostream* stream) { progress_ = stream; }

    int GetNumDimensions() const { return nDims_; }
    int GetNumInputs() const { return nIn_; }
    // The network, or a TException when it no longer exists.
    std::shared_ptr<TKohonenNetwork> Network(const char* where) const;

private:
    // The network's map weights (unit u's vector at u * inputs), after
    // checking that the network is still the map the trainer was made for.
    double* Weights(TKohonenNetwork& network, const char* where) const;
    void CheckData(const Data* data, const char* where) const;
    // Calls move(first unit, count) for each run of consecutive units that
    // the step moves: the winner alone without radii, else the box around it.
    template <class MoveRun>
    void ForEachRun(int winner, const int* radii, MoveRun&& move);
    // One step on the weights w (unit u's vector at u * inputs).
    void StepOn(double* w, const double* x, double rate, const int* radii);
    void EpochOn(double* w, const Data& data, double rate, const int* radii);

    std::weak_ptr<TKohonenNetwork> network_;
    int nDims_;
    int nIn_;
    int nUnits_;
    std::ostream* progress_;
    // Work arrays, made once so that steps never allocate.
    std::vector<int> sizes_;
    std::vector<int> winnerCoords_;
    std::vector<int> lower_;
    std::vector<int> upper_;
    std::vector<int> current_;
    std::vector<int> intRadii_;
    // The weights an epoch works on.
    TUnitBlocks blocks_;
};

} // namespace nimbrel
