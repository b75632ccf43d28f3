#pragma once
// The tables a trainer's run builds once, so the pattern loops reach every
// array directly: per connected pair its three weight arrays (matrix kinds)
// or its three objects (other kinds), per layer its value arrays, derivative
// and pairs. Internal to the trainers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nbcore/neuralnets/ActFunctions.h"

namespace nimbrel {

class TBasicConnections;
class TBasicLayer;
class TBasicNetwork;

enum class TDerivative : std::uint8_t { None, Linear, LinearGain, Sigmoid, SigmoidGain, Tanh, TanhGain };

// The derivative form of a function; None when it has none.
TDerivative DerivativeOf(TActivationFn fn);

// One trainable link of a pair without contiguous storage: its weight,
// gradient and previous change.
struct TLinkRef {
    double* w;
    double* g;
    double* d;
};

struct TPairPlan {
    int from = 0;
    int to = 0;
    TBasicConnections* net = nullptr;
    TBasicConnections* grad = nullptr;
    TBasicConnections* prev = nullptr;
    // Matrix kinds: contiguous storage; w null for every other kind.
    double* w = nullptr;
    double* g = nullptr;
    double* d = nullptr;
    const std::uint8_t* trainMask = nullptr;  // null: every link trainable
    const std::uint8_t* existMask = nullptr;  // null: every link exists
    int nFrom = 0;
    int nTo = 0;
    std::size_t n = 0;
    // Other kinds: the trainable links, gathered once per run through the
    // pair's own walk, so clearing, penalties and updates need no visits.
    std::vector<TLinkRef> links;
    // The pattern step (TTrainPlan::stepping): gradients cleared only in
    // principle (the memory still holds the last ones), or already applied.
    bool clearPending = false;
    bool stepped = false;
};

struct TLayerPlan {
    TBasicLayer* layer = nullptr;
    double* y = nullptr;  // the network's values (outputs of the last recall)
    double* e = nullptr;  // the gradient copy's values (errors)
    int count = 0;
    TActivationFn fn = nullptr;
    TDerivative derivative = TDerivative::None;
    std::vector<double> gains;  // the "-gain" derivatives only
    bool fastRecall = false;    // aggregate and activate here instead of the layer's Recall
    bool errorsRead = false;    // back-propagation reads this layer's errors
    std::vector<int> recallPairs;  // connected (i, L), i ascending
    std::vector<int> lowerPairs;   // connected (i, L), i from L - 1 down to 0
};

struct TTrainPlan {
    TBasicNetwork* network = nullptr;
    std::vector<TLayerPlan> layers;
    std::vector<TPairPlan> pairs;  // connected pairs, from-layer by from-layer, to-layer within
    std::vector<int> backOrder;    // layers BackPropagate visits, in order
    int outLayer = 0;
    bool plainRecall = false;      // the network's recall is the layer-by-layer one
    std::vector<double> outputs;   // the last recall's outputs
    // Pattern mode without penalty: an unmasked matrix pair whose gradients
    // were just cleared is updated as soon as its gradients are known, in the
    // same pass (rate and momentum of the step).
    bool stepping = false;
    double stepRate = 0.0;
    double stepMomentum = 0.0;
};

} // namespace nimbrel
