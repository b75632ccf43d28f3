#pragma once
// Learning with forgetting of a Nerix network: back-propagation with the
// "LWF" weight penalty (from the parameter record) on a private copy of the
// network whose membership-function centres (pairs input -> condition and
// action -> output) are frozen, so they neither move nor decay. The network
// it was made from is only read when the trainer is made.
#include <cstdint>
#include <memory>
#include <vector>

#include "nbcore/base/TKQstructure.h"

namespace nimbrel {

class Data;
class TNerix;
class TNerixBP;

class TNerixLWF {
public:
    // Copies the network and remembers the trainable flags of its centres.
    explicit TNerixLWF(TNerix& network);
    virtual ~TNerixLWF();
    TNerixLWF(const TNerixLWF&) = delete;
    TNerixLWF& operator=(const TNerixLWF&) = delete;

    double Train(Data& data, TKQstructure& parameters, int& epochs);
    void ApplyUpdateParams(const TKQstructure& parameters);
    double TrainEpoch(Data& data, TKQstructure& parameters);

    // A new copy of the trained network with the centres' flags as they were
    // in the given network. The private copy stays frozen, so later training
    // still leaves the centres alone.
    std::unique_ptr<TNerix> GetTrained() const;

    // The private copy being trained.
    TNerix& Network() const { return *network_; }

private:
    std::shared_ptr<TNerix> network_;  // shared only so the inner trainer can borrow it
    std::unique_ptr<TNerixBP> trainer_;
    std::vector<std::uint8_t> inputCentreFlags_;
    std::vector<std::uint8_t> outputCentreFlags_;
};

} // namespace nimbrel
