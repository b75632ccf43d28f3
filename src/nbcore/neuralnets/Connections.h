#pragma once
// Connection objects: the links from one layer's neurons to another's, which
// of them exist and which may be trained. The network holds one object per
// ordered pair of layers. Weight (from f, to t) is row t, column f of the pair's
// matrix.
#include <cstdint>
#include <memory>
#include <vector>

#include "nbcore/neuralnets/Iterate.h"

namespace nimbrel {

class TBasicNetwork;
class TBasicLayer;

// Mask byte of a link.
constexpr std::uint8_t FMaskExists = 1;     // the link exists
constexpr std::uint8_t FMaskTrainable = 2;  // the link may be trained
constexpr std::uint8_t FMaskAll = 3;

// The walk selection: flag 1 selects existing links, any other value existing
// and trainable ones.
inline bool FlagSelects(std::uint8_t mask, int flag) {
    return flag == 1 ? (mask & FMaskExists) != 0 : (mask & FMaskAll) == FMaskAll;
}

class TBasicConnections {
public:
    TBasicConnections(TBasicNetwork* network, int fromLayer, int toLayer);
    TBasicConnections(const TBasicConnections&) = delete;
    TBasicConnections& operator=(const TBasicConnections&) = delete;
    virtual ~TBasicConnections() = default;

    virtual bool IsConnected() const { return true; }
    virtual int GetNumWeights(int flag);
    // Copies the selected weights in this kind's order; returns how many.
    virtual int GetWeights(double* destination, int flag);
    virtual int SetWeights(const double* source, int flag);
    virtual void RandomizeWeights(double low, double high);
    virtual double* GetWeight(int from, int to) = 0;
    // netInputs[t] += the sum of from-values[f] * weight(f, t) over the existing links.
    virtual void Aggregate(double* netInputs);
    virtual bool IsValid(int from, int to) const = 0;
    virtual bool IsTrainable(int from, int to) const { return IsValid(from, to); }
    virtual void RemoveWeight(int from, int to);
    virtual void AddWeight(int from, int to);
    virtual void UnfreezeWeight(int from, int to);
    virtual void FreezeWeight(int from, int to);
    virtual void IterateInto(TIterateObj& visitor, int to, int flag) = 0;
    virtual void IterateFrom(TIterateObj& visitor, int from, int flag) = 0;
    virtual void Iterate(TIterateObj& visitor, int flag) = 0;
    virtual void Iterate2(TIterateObj2& visitor, TBasicNetwork& second, int flag) = 0;
    virtual void Iterate3(TIterateObj3& visitor, TBasicNetwork& second, TBasicNetwork& third,
                          int flag) = 0;
    // The kind word stored as ConnectionType in the network file.
    virtual const char* GetConnectionsNType() const = 0;
    virtual std::uint8_t GetFlags(int from, int to) const;
    virtual void SetFlags(int from, int to, std::uint8_t value);
    // A new object of the same kind for the same pair, with copies of the weights and masks.
    virtual std::unique_ptr<TBasicConnections> Clone(TBasicNetwork& network) const = 0;
    // Storage rebuilds after the network changed a layer's neuron count.
    virtual void RemoveFromNeuron(int k) = 0;
    virtual void RemoveToNeuron(int k) = 0;
    virtual void InsertFromNeuron(int k, double low, double high, bool attached);
    virtual void InsertToNeuron(int k, double low, double high, bool attached);
    // Whether the rebuilds above are supported (structural editing asks first).
    virtual bool CanEditNeurons(bool attached) const {
        (void)attached;
        return false;
    }

    // The mask bytes of every existing link in Iterate order (caller owns them).
    std::vector<std::uint8_t> GetAllFlags();
    void SetAllFlags(const std::vector<std::uint8_t>& flags);
    // Every existing link becomes untrainable.
    void FreezeAll();

    int FromLayer() const { return fromLayer; }
    int ToLayer() const { return toLayer; }
    void SetLayerNumbers(int from, int to) {
        fromLayer = from;
        toLayer = to;
    }
    TBasicNetwork& Network() const { return *network; }
    TBasicLayer& GetFromLayer() const;
    TBasicLayer& GetToLayer() const;

protected:
    // Bind the visitor to this pair (and the same pair of the other networks).
    void Bind(TIterateObj& v);
    void Bind2(TIterateObj2& v, TBasicConnections& second);
    void Bind3(TIterateObj3& v, TBasicConnections& second, TBasicConnections& third);
    // The same pair's object in another network; it must be of this kind.
    TBasicConnections& Partner(TBasicNetwork& other) const;

    TBasicNetwork* network;  // not owned
    int fromLayer;
    int toLayer;
};

// An unconnected pair: no links.
class TEmptyConnections : public TBasicConnections {
public:
    using TBasicConnections::TBasicConnections;

    bool IsConnected() const override { return false; }
    int GetNumWeights(int) override { return 0; }
    int GetWeights(double*, int) override { return 0; }
    int SetWeights(const double*, int) override { return 0; }
    void RandomizeWeights(double, double) override {}
    double* GetWeight(int from, int to) override;
    void Aggregate(double*) override {}
    bool IsValid(int, int) const override { return false; }
    bool IsTrainable(int, int) const override { return false; }
    void IterateInto(TIterateObj&, int, int) override {}
    void IterateFrom(TIterateObj&, int, int) override {}
    void Iterate(TIterateObj&, int) override {}
    void Iterate2(TIterateObj2&, TBasicNetwork&, int) override {}
    void Iterate3(TIterateObj3&, TBasicNetwork&, TBasicNetwork&, int) override {}
    const char* GetConnectionsNType() const override { return "Empty"; }
    std::unique_ptr<TBasicConnections> Clone(TBasicNetwork& network) const override;
    void RemoveFromNeuron(int) override {}
    void RemoveToNeuron(int) override {}
    void InsertFromNeuron(int, double, double, bool) override {}
    void InsertToNeuron(int, double, double, bool) override {}
    bool CanEditNeurons(bool) const override { return true; }
};

} // namespace nimbrel
