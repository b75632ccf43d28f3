/*
 * Evaluates a plain layered network faster than layer by layer, with the same order of additions.
 * For checks that the network qualifies and flattens it into layer and pair tables plus a private
 * copy of the weights, one row per from-neuron. Recall runs over these tables but writes outputs
 * into the network's own value arrays. The weights exist twice, so LoadWeights must follow a
 * change in the network and StoreWeights must follow a change in the copy.
 */
#include "nbcore/neuralnets/LayeredRecall.h"

#include <algorithm>
#include <typeinfo>

#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/SigmoidArray.h"
#include "nbcore/neuralnets/WideVectors.h"

namespace nimbrel {

using wide::Load;
using wide::Splat;
using wide::Store;
using wide::ZeroArray;

namespace {

NB_WIDE_BEGIN  // to the end of the file (see WideVectors.h)

// net[t] += the sum from 0.0 of x[f] * w[f * stride + t], f = 0, 1, ...; the
// first pair of a layer adds to the 0.0 the layer starts from.
template <class V, bool First>
NB_WIDE_INLINE void AggregateColumns(const double* __restrict x, const double* __restrict w, int nFrom, int nTo,
                                     std::size_t stride, double* __restrict net) {
    auto add = [&](int t, V s) NB_WIDE_LAMBDA { Store(net + t, (First ? Splat<V>(0.0) : Load<V>(net + t)) + s); };
    int t = 0;
    if (nFrom == 1) {
        // One from-neuron (a bias): each sum is one term.
        const V x0 = Splat<V>(x[0]);
        // The 0.0 in front matches the sums below, which start from 0.0 too: a product of -0.0
        // becomes 0.0 in both.
        for (; t + 4 <= nTo; t += 4) add(t, Splat<V>(0.0) + x0 * Load<V>(w + t));
    }
    // Sixteen neurons, then four, side by side: independent sums, each in order.
    for (; t + 16 <= nTo; t += 16) {
        // With 23 to-neurons, 0 to 15 are done here, 16 to 19 by the loop of four and 20 to 22 one
        // by one. The same t runs through all three loops.
        V s0 = Splat<V>(0.0), s1 = s0, s2 = s0, s3 = s0;
        const double* c = w + t;
        for (int f = 0; f < nFrom; ++f, c += stride) {
            const V xf = Splat<V>(x[f]);
            s0 = s0 + xf * Load<V>(c);
            s1 = s1 + xf * Load<V>(c + 4);
            s2 = s2 + xf * Load<V>(c + 8);
            s3 = s3 + xf * Load<V>(c + 12);
        }
        add(t, s0);
        add(t + 4, s1);
        add(t + 8, s2);
        add(t + 12, s3);
    }
    for (; t + 4 <= nTo; t += 4) {
        V s = Splat<V>(0.0);
        const double* c = w + t;
        for (int f = 0; f < nFrom; ++f, c += stride) s = s + Splat<V>(x[f]) * Load<V>(c);
        add(t, s);
    }
    for (; t < nTo; ++t) {
        double s = 0.0;
        const double* c = w + t;
        int f = 0;
        if (stride == 1)  // contiguous: four terms per pass, still one after another
            for (; f + 4 <= nFrom; f += 4) {
                s += x[f] * c[f];
                s += x[f + 1] * c[f + 1];
                s += x[f + 2] * c[f + 2];
                s += x[f + 3] * c[f + 3];
            }
        // Takes the terms the loop above left over, for example 4 and 5 of six; with a wider
        // stride f is still 0 and the whole sum is done here.
        for (c += static_cast<std::size_t>(f) * stride; f < nFrom; ++f, c += stride) s += x[f] * *c;
        net[t] = (First ? 0.0 : net[t]) + s;
    }
}

// dst[0..n) = src[0..n), as ZeroArray: the last one to three elements one by
// one, since as a loop the compiler would make them a call of memcpy.
template <class V>
NB_WIDE_INLINE void CopyArray(double* __restrict dst, const double* __restrict src, int n) {
    // Seven elements are copied as one block of four and then elements 4, 5 and 6. The arrays must
    // not overlap.
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Store(dst + i, Load<V>(src + i));
        // Keeps the loop a loop: the AVX2 copy would otherwise call memmove
        // for every pattern's inputs, a few percent of a small network's step.
        __asm__("");
    }
    if (i < n) dst[i] = src[i];
    if (i + 1 < n) dst[i + 1] = src[i + 1];
    if (i + 2 < n) dst[i + 2] = src[i + 2];
}

// TBasicNetwork::Recall over the layers, V the kernels' four-double type.
template <class V>
NB_WIDE_INLINE void RecallLayers(const TLayeredRecall::Layer* layers, int nLayers, const TLayeredRecall::Pair* pairs,
                                 const double* weights, const double* inputs) {
    int fedPair = -1;  // the pair whose sum the last layer's sigmoid took
    double fed = 0.0;
    for (int i = 0; i < nLayers; ++i) {
        const TLayeredRecall::Layer& l = layers[i];
        if (l.input) {
            CopyArray<V>(l.y, inputs, l.count);
            continue;
        }
        // Without pairs no first pass writes the net inputs, so they would still be the previous
        // outputs.
        if (l.pairs.empty()) ZeroArray<V>(l.y, l.count);
        bool first = true;
        // Pairs are listed by ascending from-layer, the order in which TBasicLayer::Recall adds
        // them, so rounding follows the same sequence.
        for (int k : l.pairs) {
            const TLayeredRecall::Pair& p = pairs[k];
            if (k == fedPair)
                l.y[0] = (first ? 0.0 : l.y[0]) + fed;
            else if (first)
                AggregateColumns<V, true>(layers[p.from].y, weights + p.offset, p.nFrom, p.nTo, p.stride,
                                          l.y);
            else
                AggregateColumns<V, false>(layers[p.from].y, weights + p.offset, p.nFrom, p.nTo, p.stride,
                                           l.y);
            first = false;
        }
        // The fed sum is meant for the layer directly after the one that produced it, so it is
        // dropped here before this layer may set its own.
        fedPair = -1;
        // A feeding layer is a sigmoid layer too, so this test has to come before the plain
        // sigmoid one. The single pass applies the sigmoid and yields the next neuron's weighted
        // sum.
        if (l.feeds >= 0) {
            fedPair = l.feeds;
            fed = SigmoidFeeding<V>(l.y, l.count, weights + pairs[fedPair].offset);
        } else if (l.sigmoid) {
            SigmoidArray<V>(l.y, l.y, l.count);
        } else if (l.activate) {
            l.activate(l.y, l.y, l.count);
        }
    }
}

} // namespace

// Rounds a row up to whole groups of four and avoids multiples of 32 doubles, since such strides
// make rows compete for the same cache sets. 5 becomes 8, 30 becomes 32 and then 40, and 1 stays
// 1, which keeps the weights of a single to-neuron contiguous.
std::size_t ColumnStride(int nTo) {
    std::size_t n = static_cast<std::size_t>(nTo);
    if (n <= 1) return n;
    n = (n + 3) / 4 * 4;
    return n % 32 == 0 ? n + 8 : n;  // one cache line of padding (see above)
}

// Turns rows per to-neuron into rows per from-neuron. With nFrom 3, nTo 2 and stride 4, the link
// from 2 to 1 moves from block[5] to cols[9].
void BlockToColumns(const double* block, int nFrom, int nTo, std::size_t stride, double* cols) {
    for (int t = 0; t < nTo; ++t)
        for (int f = 0; f < nFrom; ++f) cols[f * stride + t] = block[static_cast<std::size_t>(t) * nFrom + f];
}

// The exact inverse of BlockToColumns; padding is left out.
void ColumnsToBlock(const double* cols, int nFrom, int nTo, std::size_t stride, double* block) {
    for (int t = 0; t < nTo; ++t)
        for (int f = 0; f < nFrom; ++f) block[static_cast<std::size_t>(t) * nFrom + f] = cols[f * stride + t];
}

namespace {

bool HasBasicRecall(const TBasicNetwork& net) {
    // Compares exact types on purpose: a derived class could override Recall, and the flattened
    // loop would then give other results.
    const std::type_info& t = typeid(net);
    return t == typeid(TBasicNetwork) || t == typeid(TConnectedNetwork) || t == typeid(TMLPNetwork);
}

// The pair's block with every link existing, or null.
TMatrixConnections* PlainMatrix(TBasicConnections& c) {
    const std::type_info& t = typeid(c);
    if (t != typeid(TConnectedConnections) && t != typeid(TPrunedConnections)) return nullptr;
    auto& m = static_cast<TMatrixConnections&>(c);
    // Without a mask the block counts as complete. One missing link is enough to refuse, because
    // the kernels multiply every weight of the block.
    if (const std::uint8_t* mask = m.MaskData()) {
        const std::size_t n = static_cast<std::size_t>(m.FromCount()) * m.ToCount();
        for (std::size_t i = 0; i < n; ++i)
            if (!(mask[i] & FMaskExists)) return nullptr;
    }
    return &m;
}

} // namespace

// Null means that the network does not fit and needs its ordinary Recall. The result borrows the
// layers' value arrays and the connections, so it must be built anew after neurons or connections
// are edited.
std::unique_ptr<TLayeredRecall> TLayeredRecall::For(TBasicNetwork& net) {
    if (!HasBasicRecall(net)) return nullptr;
    const int n = net.GetNumLayers();
    auto r = std::make_unique<TLayeredRecall>();
    r->layers_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!net.HasLayer(i)) return nullptr;
        TBasicLayer& layer = net.GetLayer(i);
        Layer& l = r->layers_[i];
        l.y = layer.Values();
        l.count = layer.Count();
        const std::type_info& kind = typeid(layer);
        if (i == net.GetInputLayer()) {
            // Only the input kind takes the inputs without a warning.
            if (kind != typeid(TSimpleInputLayer)) return nullptr;
            l.input = true;
            continue;
        }
        if (kind != typeid(TSimpleLayer) && kind != typeid(TGainLayer)) return nullptr;
        // An empty layer needs no kernel. Others must share one function that has an array form,
        // so layers with mixed functions are refused.
        if (l.count > 0) {
            const TActivationFn fn = layer.GetCommonActivation();
            l.activate = fn ? GetActivationKernel(fn) : nullptr;
            l.sigmoid = fn == ActSigmoid;
            if (!l.activate) return nullptr;
        }
    }
    for (int from = 0; from < n; ++from)
        for (int to = from + 1; to < n; ++to) {
            TBasicConnections& c = net.GetConnections(from, to);
            if (typeid(c) == typeid(TEmptyConnections)) continue;
            TMatrixConnections* m = PlainMatrix(c);
            // The sizes must agree with the layers, as the kernels index both value arrays by the
            // pair's counts.
            if (!m || m->FromCount() != r->layers_[from].count || m->ToCount() != r->layers_[to].count)
                return nullptr;
            Pair p;
            p.from = from;
            p.to = to;
            p.nFrom = m->FromCount();
            p.nTo = m->ToCount();
            p.source = m;
            // Starts a pair at a multiple of eight doubles: after 5 weights the next one begins at
            // 8. An offset is kept, not a pointer, because the resize below can move the array.
            p.offset = (r->weights_.size() + 7) / 8 * 8;
            p.stride = ColumnStride(p.nTo);
            r->weights_.resize(p.offset + p.nFrom * p.stride);
            // The index is taken before the push, so it is the position the pair is about to get.
            r->layers_[to].pairs.push_back(static_cast<int>(r->pairs_.size()));
            r->pairs_.push_back(p);
        }
    for (int i = 0; i + 1 < n; ++i) {
        Layer& l = r->layers_[i];
        const Layer& next = r->layers_[i + 1];
        if (!l.sigmoid || next.pairs.empty()) continue;
        const Pair& p = r->pairs_[next.pairs.back()];
        // Holds when the next layer has a single neuron fed by this sigmoid layer. In an 8-20-1
        // network with a sigmoid hidden layer, that layer feeds the output's sum. A pair from
        // layer i is the last in the list of layer i + 1, as no later from-layer can reach it.
        if (p.from == i && p.nTo == 1) l.feeds = next.pairs.back();
    }
    r->outLayer_ = net.GetOutputLayer();
    // Must wait until the weight array has its final size and the pair table is complete.
    r->LoadWeights();
    return r;
}

void TLayeredRecall::LoadWeights() {
    for (const Pair& p : pairs_) BlockToColumns(p.source->WeightData(), p.nFrom, p.nTo, p.stride, weights_.data() + p.offset);
}

void TLayeredRecall::StoreWeights() const {
    // Overwrites the network's weights with the copy, so changes made there since the last load
    // are lost.
    for (const Pair& p : pairs_) ColumnsToBlock(weights_.data() + p.offset, p.nFrom, p.nTo, p.stride, p.source->WeightData());
}

// The caller provides as many inputs as the input layer has neurons and room for the output
// layer's count.
void TLayeredRecall::Recall(const double* inputs, double* outputs) {
    const Layer* layers = layers_.data();
    const int nLayers = static_cast<int>(layers_.size());
    const Pair* pairs = pairs_.data();
    const double* weights = weights_.data();
    wide::RunWide([&]<class V>() NB_WIDE_LAMBDA { RecallLayers<V>(layers, nLayers, pairs, weights, inputs); });
    const Layer& out = layers_[outLayer_];
    for (int i = 0; i < out.count; ++i) outputs[i] = out.y[i];
}

} // namespace nimbrel
