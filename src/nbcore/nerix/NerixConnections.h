#pragma once
// The two connection kinds of a Nerix network whose weights are membership
// function centres: input -> condition (the centre held by each condition
// neuron) and action -> output (the output MF centres, held here). Each has
// exactly one link per condition or action neuron, so trainers, visitors and
// the network file treat centres like any other weight.
#include <cstdint>
#include <memory>
#include <vector>

#include "nbcore/neuralnets/Connections.h"

namespace nimbrel {

class TConditionLayer;
class TNerixOutputLayer;

class TToConditionConnections : public TBasicConnections {
public:
    // toLayer must be a condition layer whose MFs are set, fromLayer a layer
    // with a neuron for each of its inputs. Every link existing and trainable.
    TToConditionConnections(TBasicNetwork* network, int fromLayer, int toLayer);

    // The centre of condition neuron `to` (from is not consulted).
    double* GetWeight(int from, int to) override;
    bool IsValid(int from, int to) const override;
    // Follows the flag byte, so a frozen centre is saved as untrainable.
    bool IsTrainable(int from, int to) const override;
    // The link set is fixed by the MF tables.
    void RemoveWeight(int, int) override {}
    void AddWeight(int, int) override {}
    void UnfreezeWeight(int from, int to) override { SetFlags(from, to, FMaskAll); }
    void FreezeWeight(int from, int to) override { SetFlags(from, to, FMaskExists); }
    void IterateInto(TIterateObj& visitor, int to, int flag) override;
    void IterateFrom(TIterateObj& visitor, int from, int flag) override;
    void Iterate(TIterateObj& visitor, int flag) override;
    void Iterate2(TIterateObj2& visitor, TBasicNetwork& second, int flag) override;
    void Iterate3(TIterateObj3& visitor, TBasicNetwork& second, TBasicNetwork& third,
                  int flag) override;
    const char* GetConnectionsNType() const override { return "ToConditionConnections"; }
    // The flag byte of condition neuron `to`.
    std::uint8_t GetFlags(int from, int to) const override;
    void SetFlags(int from, int to, std::uint8_t value) override;
    // A copy for the same pair of another network, trainable flags kept (the
    // centres travel with the cloned condition layer).
    std::unique_ptr<TBasicConnections> Clone(TBasicNetwork& network) const override;
    void RemoveFromNeuron(int k) override;
    void RemoveToNeuron(int k) override;

    int LinkCount() const { return static_cast<int>(flags.size()); }

private:
    TToConditionConnections(TBasicNetwork* network, const TToConditionConnections& source);
    TConditionLayer& Conditions() const;
    TToConditionConnections& Same(TBasicNetwork& other) const;
    int CheckedLink(int to) const;

    std::vector<std::uint8_t> flags;  // one per condition neuron
};

class TToOutputConnections : public TBasicConnections {
public:
    // toLayer must be a Nerix output layer whose MFs are set, fromLayer the
    // action layer of its size. Centres 0.0 until SetDefaultCentres or a file
    // sets them; every link existing and trainable.
    TToOutputConnections(TBasicNetwork* network, int fromLayer, int toLayer);

    // Centres 0, 1/(n-1), ..., exactly 1.0 for the last MF of each output.
    void SetDefaultCentres();
    // One centre per action neuron, in action order.
    const std::vector<double>& Centres() const { return centres; }

    // The centre of action neuron `from` (to is not consulted).
    double* GetWeight(int from, int to) override;
    bool IsValid(int from, int to) const override;
    bool IsTrainable(int from, int to) const override;
    void RemoveWeight(int, int) override {}
    void AddWeight(int, int) override {}
    void UnfreezeWeight(int from, int to) override { SetFlags(from, to, FMaskAll); }
    void FreezeWeight(int from, int to) override { SetFlags(from, to, FMaskExists); }
    void IterateInto(TIterateObj& visitor, int to, int flag) override;
    void IterateFrom(TIterateObj& visitor, int from, int flag) override;
    void Iterate(TIterateObj& visitor, int flag) override;
    void Iterate2(TIterateObj2& visitor, TBasicNetwork& second, int flag) override;
    void Iterate3(TIterateObj3& visitor, TBasicNetwork& second, TBasicNetwork& third,
                  int flag) override;
    const char* GetConnectionsNType() const override { return "ToOutputConnections"; }
    // The flag byte of action neuron `from`.
    std::uint8_t GetFlags(int from, int to) const override;
    void SetFlags(int from, int to, std::uint8_t value) override;
    // A copy for the same pair of another network: centres and trainable flags kept.
    std::unique_ptr<TBasicConnections> Clone(TBasicNetwork& network) const override;
    void RemoveFromNeuron(int k) override;
    void RemoveToNeuron(int k) override;

    int LinkCount() const { return static_cast<int>(centres.size()); }

private:
    TToOutputConnections(TBasicNetwork* network, const TToOutputConnections& source);
    TNerixOutputLayer& Outputs() const;
    TToOutputConnections& Same(TBasicNetwork& other) const;
    int CheckedLink(int from) const;

    std::vector<double> centres;      // one per action neuron
    std::vector<std::uint8_t> flags;  // one per action neuron
};

} // namespace nimbrel
