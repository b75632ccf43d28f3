/*
 * Holds the weights between two layers as one block, a row per to-neuron, so link (from, to) is at
 * to * nFrom + from. A forward pass calls Aggregate, which adds each row's weighted sum to the net
 * inputs through one of the two kernels. The dense class treats all links as present and
 * trainable; the pruned class keeps a mask byte per weight at the same index, and a lazily counted
 * number of missing links that picks the kernel. Visitors walk the same block, in step with
 * partner pairs of other networks. Edits that add or drop a neuron reshape the block, and the
 * layers' counts must match again before the next Aggregate.
 */
#include "nbcore/neuralnets/MatrixConnections.h"

#include <algorithm>
#include <string>

#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel {

namespace {
// Storage of rows x cols links, checked before allocating.
size_t CheckedLinks(int64_t rows, int64_t cols) {
    // Both factors are 64-bit, so two int sizes cannot overflow the product before it is compared
    // with the limit.
    const int64_t n = rows * cols;
    if (rows < 0 || cols < 0 || n > kMaxPairWeights)
        throw TException("Too many links between two layers: " + std::to_string(n),
                         "Bad Parameter", "TMatrixConnections::TMatrixConnections", nullptr);
    return static_cast<size_t>(n);
}

// Every link of a dense pair, to-neuron by to-neuron; place(i) points the
// visitor's weight fields at link i of each network walked.
template <class Visitor, class Place>
void WalkAll(Visitor& v, int nTo, int nFrom, Place place) {
    v.trainable = true;
    // Runs on across rows, so it equals t * nFrom + f throughout: with nFrom 3, the link from 1
    // into 2 is i = 7.
    size_t i = 0;
    for (int t = 0; t < nTo; ++t) {
        v.toNeuron = t;
        for (int f = 0; f < nFrom; ++f, ++i) {
            v.fromNeuron = f;
            place(i);
            v.Visit();
        }
    }
}

// The links of a masked pair that flag selects, to-neuron by to-neuron.
template <class Visitor, class Place>
void WalkSelected(Visitor& v, const std::vector<std::uint8_t>& masks, int nTo, int nFrom, int flag, Place place) {
    for (int t = 0; t < nTo; ++t)
        for (int f = 0; f < nFrom; ++f) {
            const size_t i = static_cast<size_t>(t) * nFrom + f;
            const std::uint8_t m = masks[i];
            // The mask is read afresh at each link, so a change that Visit makes to a later link's
            // mask takes effect within the same walk.
            if (!FlagSelects(m, flag)) continue;
            v.fromNeuron = f;
            v.toNeuron = t;
            place(i);
            v.trainable = (m & FMaskTrainable) != 0;
            v.Visit();
        }
}
} // namespace

// Adds to net and does not clear it, so several pairs can feed one layer. Four rows advance
// together, each with its own sum; with nTo 6, rows 0 to 3 go through the first loop and 4 and 5
// through the second. net must not overlap x, since later rows still read x after the first sums
// are stored.
void AggregateRows(const double* x, const double* w, int nFrom, int nTo, double* net) {
    const size_t stride = static_cast<size_t>(nFrom);
    int t = 0;
    for (; t + 4 <= nTo; t += 4, w += 4 * stride) {
        const double* w0 = w;
        const double* w1 = w + stride;
        const double* w2 = w + 2 * stride;
        const double* w3 = w + 3 * stride;
        // Each sum starts from 0.0 and reaches net in one addition. Accumulating straight into net
        // would round differently, and TLayeredRecall is meant to give the same bits.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int f = 0; f < nFrom; ++f) {
            const double xf = x[f];
            s0 += xf * w0[f];
            s1 += xf * w1[f];
            s2 += xf * w2[f];
            s3 += xf * w3[f];
        }
        net[t] += s0;
        net[t + 1] += s1;
        net[t + 2] += s2;
        net[t + 3] += s3;
    }
    for (; t < nTo; ++t, w += stride) {
        double sum = 0.0;
        for (int f = 0; f < nFrom; ++f) sum += x[f] * w[f];
        net[t] += sum;
    }
}

// Tests the mask rather than trusting a missing link's weight to be 0.0: SetFlags can clear the
// exists bit and leave a value behind, and 0.0 times an infinite input would be NaN.
void AggregateRowsMasked(const double* x, const double* w, const std::uint8_t* m, int nFrom, int nTo,
                         double* net) {
    for (int t = 0; t < nTo; ++t, w += nFrom, m += nFrom) {
        double sum = 0.0;
        for (int f = 0; f < nFrom; ++f)
            if (m[f] & FMaskExists) sum += x[f] * w[f];
        net[t] += sum;
    }
}

// ---- TMatrixConnections

TMatrixConnections::TMatrixConnections(TBasicNetwork* network, int fromLayer, int toLayer)
    : TBasicConnections(network, fromLayer, toLayer), nFrom(GetFromLayer().Count()),
      nTo(GetToLayer().Count()), weights(CheckedLinks(nTo, nFrom), 0.0) {}

// Takes the shape from source, not from the new network's layers; CheckShape compares the two when
// Aggregate runs.
TMatrixConnections::TMatrixConnections(TBasicNetwork* network, const TMatrixConnections& source)
    : TBasicConnections(network, source.fromLayer, source.toLayer), nFrom(source.nFrom),
      nTo(source.nTo), weights(source.weights) {}

// The pointer goes into the vector's storage, so it must not be kept across inserting or removing
// a neuron.
double* TMatrixConnections::GetWeight(int from, int to) {
    NB_CHECK(InRange(from, to));
    return &weights[static_cast<size_t>(to) * nFrom + from];
}

// Equal shapes are what let one link index address the weights of both pairs in Iterate2 and
// Iterate3.
TMatrixConnections& TMatrixConnections::MatrixPartner(TBasicNetwork& other) const {
    auto* p = dynamic_cast<TMatrixConnections*>(&Partner(other));
    NB_CHECK(p != nullptr);
    NB_CHECK(p->nFrom == nFrom && p->nTo == nTo);
    return *p;
}

// The kernels run over nFrom inputs and nTo net inputs without bounds of their own, so a layer
// resized without its pair has to be caught here.
void TMatrixConnections::CheckShape() const {
    NB_CHECK(GetFromLayer().Count() == nFrom && GetToLayer().Count() == nTo);
}

// ---- TConnectedConnections

TConnectedConnections::TConnectedConnections(TBasicNetwork* network, int fromLayer, int toLayer)
    : TMatrixConnections(network, fromLayer, toLayer) {}

int TConnectedConnections::GetNumWeights(int) { return nTo * nFrom; }

// Writes from-neuron by from-neuron, the transpose of the storage: with nFrom 2 and nTo 3, the
// stored indices come out as 0, 2, 4, 1, 3, 5. TPrunedConnections writes in storage order instead,
// so flat vectors of the two kinds are not interchangeable.
int TConnectedConnections::GetWeights(double* destination, int) {
    for (int f = 0; f < nFrom; ++f)
        for (int t = 0; t < nTo; ++t) *destination++ = weights[static_cast<size_t>(t) * nFrom + f];
    return nTo * nFrom;
}

// Expects the order GetWeights writes, and reads nTo * nFrom values whatever the flag.
int TConnectedConnections::SetWeights(const double* source, int) {
    for (int f = 0; f < nFrom; ++f)
        for (int t = 0; t < nTo; ++t) weights[static_cast<size_t>(t) * nFrom + f] = *source++;
    return nTo * nFrom;
}

// Equal bounds set a constant and draw no random number. Otherwise the draws follow storage order,
// so another loop order would give different weights from the same random sequence.
void TConnectedConnections::RandomizeWeights(double low, double high) {
    if (low == high) {
        std::fill(weights.begin(), weights.end(), low);
        return;
    }
    for (double& w : weights) w = RandomWeight(low, high);
}

void TConnectedConnections::Aggregate(double* netInputs) {
    CheckShape();
    AggregateRows(GetFromLayer().Values(), weights.data(), nFrom, nTo, netInputs);
}

void TConnectedConnections::IterateInto(TIterateObj& v, int to, int) {
    NB_CHECK(to >= 0 && to < nTo);
    Bind(v);
    v.trainable = true;
    v.toNeuron = to;
    double* w = Row(to);
    for (int f = 0; f < nFrom; ++f) {
        v.fromNeuron = f;
        v.weight = w + f;
        v.Visit();
    }
}

// Links out of one neuron lie nFrom apart, one in each row, so this walk steps down a column.
void TConnectedConnections::IterateFrom(TIterateObj& v, int from, int) {
    NB_CHECK(from >= 0 && from < nFrom);
    Bind(v);
    v.trainable = true;
    v.fromNeuron = from;
    for (int t = 0; t < nTo; ++t) {
        v.toNeuron = t;
        v.weight = Row(t) + from;
        v.Visit();
    }
}

void TConnectedConnections::Iterate(TIterateObj& v, int) {
    Bind(v);
    // Fetched once for the whole walk, so a visitor must not add or remove neurons of this pair.
    double* w = weights.data();
    WalkAll(v, nTo, nFrom, [&](size_t i) { v.weight = w + i; });
}

// The second pair may be of the pruned kind; its masks are not consulted, and each link is shown
// as trainable.
void TConnectedConnections::Iterate2(TIterateObj2& v, TBasicNetwork& second, int) {
    TMatrixConnections& p2 = MatrixPartner(second);
    Bind2(v, p2);
    double* w1 = weights.data();
    double* w2 = p2.WeightData();
    WalkAll(v, nTo, nFrom, [&](size_t i) {
        v.weight1 = w1 + i;
        v.weight2 = w2 + i;
    });
}

void TConnectedConnections::Iterate3(TIterateObj3& v, TBasicNetwork& second, TBasicNetwork& third,
                                     int) {
    TMatrixConnections& p2 = MatrixPartner(second);
    TMatrixConnections& p3 = MatrixPartner(third);
    Bind3(v, p2, p3);
    double* w1 = weights.data();
    double* w2 = p2.WeightData();
    double* w3 = p3.WeightData();
    WalkAll(v, nTo, nFrom, [&](size_t i) {
        v.weight1 = w1 + i;
        v.weight2 = w2 + i;
        v.weight3 = w3 + i;
    });
}

std::unique_ptr<TBasicConnections> TConnectedConnections::Clone(TBasicNetwork& net) const {
    return std::unique_ptr<TBasicConnections>(new TConnectedConnections(&net, *this));
}

// Dropping a column shortens each row, so the block is rebuilt: with nFrom 3 and k 1, the new
// columns 0 and 1 come from the old 0 and 2. nFrom changes last because the source index still
// needs the old row length.
void TConnectedConnections::RemoveFromNeuron(int k) {
    NB_CHECK(k >= 0 && k < nFrom);
    const int newFrom = nFrom - 1;
    std::vector<double> w(static_cast<size_t>(nTo) * newFrom);
    for (int t = 0; t < nTo; ++t)
        for (int f = 0; f < newFrom; ++f)
            w[static_cast<size_t>(t) * newFrom + f] = weights[static_cast<size_t>(t) * nFrom + (f < k ? f : f + 1)];
    weights.swap(w);
    nFrom = newFrom;
}

// A to-neuron is one contiguous row, so it can be erased in place.
void TConnectedConnections::RemoveToNeuron(int k) {
    NB_CHECK(k >= 0 && k < nTo);
    const auto first = weights.begin() + static_cast<std::ptrdiff_t>(k) * nFrom;
    weights.erase(first, first + nFrom);
    --nTo;
}

// k may equal nFrom, which appends. With nFrom 2 and k 1, each new row is old 0, a random weight,
// old 1. A size over the limit throws before the pair is touched.
void TConnectedConnections::InsertFromNeuron(int k, double low, double high, bool attached) {
    // Without masks there is no way to store a missing link, so an unattached neuron cannot be
    // represented.
    NB_CHECK(attached);
    NB_CHECK(k >= 0 && k <= nFrom);
    const int newFrom = nFrom + 1;
    std::vector<double> w(CheckedLinks(nTo, newFrom));
    for (int t = 0; t < nTo; ++t)
        for (int f = 0; f < newFrom; ++f) {
            double& d = w[static_cast<size_t>(t) * newFrom + f];
            if (f == k)
                d = RandomWeight(low, high);
            else
                d = weights[static_cast<size_t>(t) * nFrom + (f < k ? f : f - 1)];
        }
    weights.swap(w);
    nFrom = newFrom;
}

void TConnectedConnections::InsertToNeuron(int k, double low, double high, bool attached) {
    NB_CHECK(attached);
    NB_CHECK(k >= 0 && k <= nTo);
    // Called for its limit check only; the count it returns is not needed.
    CheckedLinks(nTo + 1, nFrom);
    std::vector<double> row(static_cast<size_t>(nFrom));
    for (double& d : row) d = RandomWeight(low, high);
    weights.insert(weights.begin() + static_cast<std::ptrdiff_t>(k) * nFrom, row.begin(), row.end());
    ++nTo;
}

// ---- TPrunedConnections

TPrunedConnections::TPrunedConnections(TBasicNetwork* network, int fromLayer, int toLayer)
    : TMatrixConnections(network, fromLayer, toLayer), masks(weights.size(), FMaskAll) {}

// The masks are the same as the source's, so its cached count, known or stale, carries over.
TPrunedConnections::TPrunedConnections(TBasicNetwork* network, const TPrunedConnections& source)
    : TMatrixConnections(network, source), masks(source.masks),
      missingLinks(source.missingLinks) {}

// A negative missingLinks means the masks may have changed since the last count. The first call
// after that recounts and stores the result, although the method is const; later calls cost one
// comparison.
bool TPrunedConnections::HasMissingLinks() const {
    if (missingLinks < 0) {
        missingLinks = 0;
        for (std::uint8_t m : masks)
            if (!(m & FMaskExists)) ++missingLinks;
    }
    return missingLinks > 0;
}

// With the same flag and unchanged masks, this is the number of values GetWeights writes and
// SetWeights reads, so it sizes their buffers.
int TPrunedConnections::GetNumWeights(int flag) {
    int n = 0;
    for (std::uint8_t m : masks)
        if (FlagSelects(m, flag)) ++n;
    return n;
}

int TPrunedConnections::GetWeights(double* destination, int flag) {
    int n = 0;
    for (size_t i = 0; i < masks.size(); ++i)
        if (FlagSelects(masks[i], flag)) destination[n++] = weights[i];
    return n;
}

// The source is packed: if the flag selects links 0, 2 and 3 of four, source[0], source[1] and
// source[2] go there and weight 1 stays as it is. Flag and masks must match those of the
// GetWeights call that filled it.
int TPrunedConnections::SetWeights(const double* source, int flag) {
    int n = 0;
    for (size_t i = 0; i < masks.size(); ++i)
        if (FlagSelects(masks[i], flag)) weights[i] = source[n++];
    return n;
}

// Frozen links keep their weights, and links that are passed over draw no random number.
void TPrunedConnections::RandomizeWeights(double low, double high) {
    for (size_t i = 0; i < masks.size(); ++i)
        if (masks[i] & FMaskTrainable) weights[i] = low == high ? low : RandomWeight(low, high);
}

void TPrunedConnections::Aggregate(double* netInputs) {
    CheckShape();
    // With all links present both kernels add the same terms in the same order, so this choice
    // spares the mask test per link without changing which links count.
    if (HasMissingLinks())
        AggregateRowsMasked(GetFromLayer().Values(), weights.data(), masks.data(), nFrom, nTo, netInputs);
    else
        AggregateRows(GetFromLayer().Values(), weights.data(), nFrom, nTo, netInputs);
}

// An out-of-range pair is answered with false, not a failed check; InRange comes first so that the
// mask is never indexed with it.
bool TPrunedConnections::IsValid(int from, int to) const {
    return InRange(from, to) && (masks[At(from, to)] & FMaskExists) != 0;
}

bool TPrunedConnections::IsTrainable(int from, int to) const {
    return InRange(from, to) && (masks[At(from, to)] & FMaskTrainable) != 0;
}

// Clears the trainable bit along with the exists bit, so randomizing later leaves the weight at
// 0.0.
void TPrunedConnections::RemoveWeight(int from, int to) {
    NB_CHECK(InRange(from, to));
    masks[At(from, to)] = 0;
    weights[At(from, to)] = 0.0;
    missingLinks = -1;
}

void TPrunedConnections::AddWeight(int from, int to) {
    NB_CHECK(InRange(from, to));
    // A link already there keeps its weight and stays frozen if it was.
    if (masks[At(from, to)] & FMaskExists) return;
    masks[At(from, to)] = FMaskAll;
    weights[At(from, to)] = 0.0;
    missingLinks = -1;
}

void TPrunedConnections::UnfreezeWeight(int from, int to) {
    NB_CHECK(InRange(from, to));
    std::uint8_t& m = masks[At(from, to)];
    // A missing link stays as it is, or it would become trainable without existing. The exists bit
    // does not change, so the cached count still holds.
    if (m & FMaskExists) m |= FMaskTrainable;
}

void TPrunedConnections::FreezeWeight(int from, int to) {
    NB_CHECK(InRange(from, to));
    // The complement is computed as an int; the cast brings it back to a byte. Only the trainable
    // bit is cleared, so the link still counts in Aggregate.
    masks[At(from, to)] &= static_cast<std::uint8_t>(~FMaskTrainable);
}

std::uint8_t TPrunedConnections::GetFlags(int from, int to) const {
    NB_CHECK(InRange(from, to));
    return masks[At(from, to)];
}

// Replaces the whole mask and leaves the weight alone, so a link cleared this way keeps its old
// value, unlike after RemoveWeight.
void TPrunedConnections::SetFlags(int from, int to, std::uint8_t value) {
    NB_CHECK(InRange(from, to));
    masks[At(from, to)] = value;
    missingLinks = -1;
}

void TPrunedConnections::IterateInto(TIterateObj& v, int to, int flag) {
    NB_CHECK(to >= 0 && to < nTo);
    Bind(v);
    v.toNeuron = to;
    for (int f = 0; f < nFrom; ++f) {
        const std::uint8_t m = masks[At(f, to)];
        if (!FlagSelects(m, flag)) continue;
        v.fromNeuron = f;
        v.weight = &weights[At(f, to)];
        v.trainable = (m & FMaskTrainable) != 0;
        v.Visit();
    }
}

// Passes over unselected links, so the visitor may see gaps in toNeuron, or no call at all.
void TPrunedConnections::IterateFrom(TIterateObj& v, int from, int flag) {
    NB_CHECK(from >= 0 && from < nFrom);
    Bind(v);
    v.fromNeuron = from;
    for (int t = 0; t < nTo; ++t) {
        const std::uint8_t m = masks[At(from, t)];
        if (!FlagSelects(m, flag)) continue;
        v.toNeuron = t;
        v.weight = &weights[At(from, t)];
        v.trainable = (m & FMaskTrainable) != 0;
        v.Visit();
    }
}

void TPrunedConnections::Iterate(TIterateObj& v, int flag) {
    Bind(v);
    WalkSelected(v, masks, nTo, nFrom, flag, [&](size_t i) { v.weight = &weights[i]; });
}

// This pair's masks alone decide which links are visited and what trainable says; the second
// network's pair supplies only weights, even where its own link is missing.
void TPrunedConnections::Iterate2(TIterateObj2& v, TBasicNetwork& second, int flag) {
    TMatrixConnections& p2 = MatrixPartner(second);
    Bind2(v, p2);
    double* w2 = p2.WeightData();
    WalkSelected(v, masks, nTo, nFrom, flag, [&](size_t i) {
        v.weight1 = &weights[i];
        v.weight2 = w2 + i;
    });
}

void TPrunedConnections::Iterate3(TIterateObj3& v, TBasicNetwork& second, TBasicNetwork& third,
                                  int flag) {
    TMatrixConnections& p2 = MatrixPartner(second);
    TMatrixConnections& p3 = MatrixPartner(third);
    Bind3(v, p2, p3);
    double* w2 = p2.WeightData();
    double* w3 = p3.WeightData();
    WalkSelected(v, masks, nTo, nFrom, flag, [&](size_t i) {
        v.weight1 = &weights[i];
        v.weight2 = w2 + i;
        v.weight3 = w3 + i;
    });
}

std::unique_ptr<TBasicConnections> TPrunedConnections::Clone(TBasicNetwork& net) const {
    return std::unique_ptr<TBasicConnections>(new TPrunedConnections(&net, *this));
}

// Weights and masks are rebuilt from the same source index, which keeps each mask beside its
// weight.
void TPrunedConnections::RemoveFromNeuron(int k) {
    NB_CHECK(k >= 0 && k < nFrom);
    const int newFrom = nFrom - 1;
    const size_t n = static_cast<size_t>(nTo) * newFrom;
    std::vector<double> w(n);
    std::vector<std::uint8_t> m(n);
    for (int t = 0; t < nTo; ++t)
        for (int f = 0; f < newFrom; ++f) {
            const size_t src = static_cast<size_t>(t) * nFrom + (f < k ? f : f + 1);
            w[static_cast<size_t>(t) * newFrom + f] = weights[src];
            m[static_cast<size_t>(t) * newFrom + f] = masks[src];
        }
    weights.swap(w);
    masks.swap(m);
    nFrom = newFrom;
    // The dropped column may have held missing links, so the old count no longer applies.
    missingLinks = -1;
}

void TPrunedConnections::RemoveToNeuron(int k) {
    NB_CHECK(k >= 0 && k < nTo);
    // One offset serves both vectors, and it must be taken with the row length they share.
    const auto offset = static_cast<std::ptrdiff_t>(k) * nFrom;
    weights.erase(weights.begin() + offset, weights.begin() + offset + nFrom);
    masks.erase(masks.begin() + offset, masks.begin() + offset + nFrom);
    --nTo;
    missingLinks = -1;
}

// An unattached neuron gets weight 0.0 and mask 0 for each of its links, which AddWeight can turn
// on one by one. Both new vectors are complete before the swap, so a size over the limit leaves
// the pair as it was.
void TPrunedConnections::InsertFromNeuron(int k, double low, double high, bool attached) {
    NB_CHECK(k >= 0 && k <= nFrom);
    const int newFrom = nFrom + 1;
    const size_t n = CheckedLinks(nTo, newFrom);
    std::vector<double> w(n);
    std::vector<std::uint8_t> m(n);
    for (int t = 0; t < nTo; ++t)
        for (int f = 0; f < newFrom; ++f) {
            const size_t dst = static_cast<size_t>(t) * newFrom + f;
            if (f == k) {
                w[dst] = attached ? RandomWeight(low, high) : 0.0;
                m[dst] = attached ? FMaskAll : 0;
            } else {
                // Old columns from k on move up by one: with k 1, new column 2 comes from old
                // column 1.
                const size_t src = static_cast<size_t>(t) * nFrom + (f < k ? f : f - 1);
                w[dst] = weights[src];
                m[dst] = masks[src];
            }
        }
    weights.swap(w);
    masks.swap(m);
    nFrom = newFrom;
    missingLinks = -1;
}

void TPrunedConnections::InsertToNeuron(int k, double low, double high, bool attached) {
    NB_CHECK(k >= 0 && k <= nTo);
    CheckedLinks(nTo + 1, nFrom);
    std::vector<double> row(static_cast<size_t>(nFrom), 0.0);
    if (attached)
        for (double& d : row) d = RandomWeight(low, high);
    const auto offset = static_cast<std::ptrdiff_t>(k) * nFrom;
    weights.insert(weights.begin() + offset, row.begin(), row.end());
    masks.insert(masks.begin() + offset, static_cast<size_t>(nFrom),
                 attached ? FMaskAll : std::uint8_t{0});
    ++nTo;
    missingLinks = -1;
}

} // namespace nimbrel
