/*
 * Separates walking the weights from what is done with them: the walker writes the position into
 * the visitor's public fields and calls Visit, and a derived class reads those fields there.
 * Results such as sums, counts and array cursors build up in the visitor over successive calls.
 * Nothing here resets them, so a second walk with the same object continues where the first
 * stopped.
 */
#pragma once
// Weight visitors: a connection object fills the position fields and calls
// Visit once for every weight it walks. TIterateObj2 and TIterateObj3 walk the
// same layer pair of two or three networks of one shape at once (network 1 is
// the one whose connection object is walked).
#include <cstdint>

namespace nimbrel {

class TBasicConnections;
class TBasicLayer;

class TIterateObj {
public:
    virtual ~TIterateObj() = default;
    virtual void Visit() = 0;

    int fromLayerNum = 0;
    int toLayerNum = 0;
    int fromNeuron = 0;
    int toNeuron = 0;
    TBasicConnections* conn = nullptr;
    // Points at the weight itself, so a visitor can change the network by writing through it, as
    // TIterateObjSetWeights does. The trainable flag below is a plain copy, and assigning to it
    // changes just this field.
    double* weight = nullptr;
    bool trainable = false;
    TBasicLayer* fromLayer = nullptr;
    TBasicLayer* toLayer = nullptr;
    // The value arrays cover whole layers: index them with fromNeuron and toNeuron.
    double* fromValues = nullptr;
    double* toValues = nullptr;
};

// One set of layer and neuron numbers serves both networks, which is why their shapes must agree.
// With fromNeuron 2 and toNeuron 1, weight1 and weight2 are the two networks' weights for that
// same link.
class TIterateObj2 {
public:
    virtual ~TIterateObj2() = default;
    virtual void Visit() = 0;

    int fromLayerNum = 0;
    int toLayerNum = 0;
    int fromNeuron = 0;
    int toNeuron = 0;
    TBasicConnections* conn1 = nullptr;
    TBasicConnections* conn2 = nullptr;
    double* weight1 = nullptr;
    double* weight2 = nullptr;
    bool trainable = false;
    TBasicLayer* fromLayer1 = nullptr;
    TBasicLayer* toLayer1 = nullptr;
    TBasicLayer* fromLayer2 = nullptr;
    TBasicLayer* toLayer2 = nullptr;
    double* fromValues1 = nullptr;
    double* toValues1 = nullptr;
    double* fromValues2 = nullptr;
    double* toValues2 = nullptr;
};

class TIterateObj3 {
public:
    virtual ~TIterateObj3() = default;
    virtual void Visit() = 0;

    int fromLayerNum = 0;
    int toLayerNum = 0;
    int fromNeuron = 0;
    int toNeuron = 0;
    TBasicConnections* conn1 = nullptr;
    TBasicConnections* conn2 = nullptr;
    TBasicConnections* conn3 = nullptr;
    double* weight1 = nullptr;
    double* weight2 = nullptr;
    double* weight3 = nullptr;
    bool trainable = false;
    TBasicLayer* fromLayer1 = nullptr;
    TBasicLayer* toLayer1 = nullptr;
    TBasicLayer* fromLayer2 = nullptr;
    TBasicLayer* toLayer2 = nullptr;
    TBasicLayer* fromLayer3 = nullptr;
    TBasicLayer* toLayer3 = nullptr;
    double* fromValues1 = nullptr;
    double* toValues1 = nullptr;
    double* fromValues2 = nullptr;
    double* toValues2 = nullptr;
    double* fromValues3 = nullptr;
    double* toValues3 = nullptr;
};

// The generic visitors of the library.

class TIterateObjAggregate : public TIterateObj {
public:
    // Adds up whatever is visited, so the sum is one neuron's net input if the walk covers just
    // the links into that neuron. Values 2 and 3 with weights 0.5 and 1 give 4.
    void Visit() override { sum += fromValues[fromNeuron] * *weight; }
    double sum = 0.0;
};

class TIterateObjGetNumWeights : public TIterateObj {
public:
    void Visit() override { ++count; }
    int count = 0;
};

class TIterateObjGetWeights : public TIterateObj {
public:
    // The array is borrowed and its size is not checked: it needs room for as many doubles as the
    // walk has visits, the number TIterateObjGetNumWeights finds on the same walk.
    explicit TIterateObjGetWeights(double* destination) : cursor(destination) {}
    void Visit() override {
        *cursor++ = *weight;
        ++count;
    }
    int count = 0;
    double* cursor;
};

class TIterateObjSetWeights : public TIterateObj {
public:
    // Values are taken purely by visiting order, so the source must have been written in the order
    // of this walk and be at least as long.
    explicit TIterateObjSetWeights(const double* source) : cursor(source) {}
    void Visit() override {
        *weight = *cursor++;
        ++count;
    }
    int count = 0;
    const double* cursor;
};

class TIterateObjRandomize : public TIterateObj {
public:
    TIterateObjRandomize(double low, double high) : low(low), high(high) {}
    void Visit() override;
    double low;
    double high;
};

class TIterateObjGetFlags : public TIterateObj {
public:
    // Keeps the pointer without copying, so the array must outlive the walk.
    explicit TIterateObjGetFlags(std::uint8_t* array) : array(array) {}
    void Visit() override;
    int count = 0;
    std::uint8_t* array;
};

class TIterateObjSetFlags : public TIterateObj {
public:
    explicit TIterateObjSetFlags(const std::uint8_t* array) : array(array) {}
    void Visit() override;
    int count = 0;
    const std::uint8_t* array;
};

class TIterateObjAllUntrainable : public TIterateObj {
public:
    void Visit() override;
};

// Counts the links of one neuron (pruning dead neurons).
class TIterateObjPruneNode : public TIterateObj {
public:
    void Visit() override { ++count; }
    int count = 0;
};

} // namespace nimbrel
