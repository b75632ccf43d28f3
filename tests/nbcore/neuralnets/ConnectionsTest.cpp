/*
 * Checks the links between one pair of layers in their dense, pruned and empty forms. Most tests
 * build a fixture with known weights, change links through the connection object, then read the
 * result back through counts, flags, walks or the weighted sum. The flag argument runs through
 * these calls: 1 takes in each existing link, 0 only the trainable ones. Scripted random numbers
 * replace the shared generator only while their object lives, so their scopes matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NetTestUtil.h"
#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/MatrixConnections.h"

using namespace nimbrel;
using nimbrel::testing::ScriptedRand;
using nimbrel::testing::WeightFor;

namespace {

// Layer 1 has two neurons, layer 2 three; the pair (1, 2) is the one under test.
// Weights are set to 10 * from + to + 1 so every position is recognisable.
struct PairFixture {
    TBasicNetwork net{3};
    explicit PairFixture(bool dense) {
        net.SetLayer(0, std::make_unique<TSimpleLayer>(&net, 0, 0));
        net.SetLayer(1, std::make_unique<TSimpleInputLayer>(&net, 1, 2));
        net.SetLayer(2, std::make_unique<TSimpleLayer>(&net, 2, 3));
        // The dense kind has to be installed by hand, because Connect on this network makes a
        // pruned pair.
        if (dense)
            net.SetConnections(1, 2, std::make_unique<TConnectedConnections>(&net, 1, 2));
        else
            net.Connect(1, 2);
        for (int f = 0; f < 2; ++f)
            for (int t = 0; t < 3; ++t) *Conn().GetWeight(f, t) = 10.0 * f + t + 1;
    }
    TBasicConnections& Conn() { return net.GetConnections(1, 2); }
};

// Records every visit.
struct Recorder : TIterateObj {
    // The weight is copied at visit time, so a later change to the link does not alter the record.
    struct Visit_ { int f, t; double w; bool trainable; };
    std::vector<Visit_> seen;
    void Visit() override { seen.push_back({fromNeuron, toNeuron, *weight, trainable}); }
};

std::vector<double> Weights(TBasicConnections& c, int flag) {
    std::vector<double> w(static_cast<size_t>(c.GetNumWeights(flag)));
    EXPECT_EQ(c.GetWeights(w.data(), flag), static_cast<int>(w.size()));
    return w;
}

} // namespace

TEST(Connections, KindsAndWeightOrders) {
    PairFixture dense(true), pruned(false);
    EXPECT_STREQ(dense.Conn().GetConnectionsNType(), "FullyConnected");
    EXPECT_STREQ(pruned.Conn().GetConnectionsNType(), "Pruneable");
    // Dense pairs go from-neuron by from-neuron, pruned ones to-neuron by to-neuron.
    EXPECT_EQ(Weights(dense.Conn(), 1), (std::vector<double>{1, 2, 3, 11, 12, 13}));
    // Weight 2 belongs to (0, 1) and sits at index 1 in the dense order but index 2 here, so
    // mixing up the orders shows.
    EXPECT_EQ(Weights(pruned.Conn(), 1), (std::vector<double>{1, 11, 2, 12, 3, 13}));
    // Setting takes the same order back.
    for (PairFixture* p : {&dense, &pruned}) {
        // Flag 0 still yields six weights, as nothing has been frozen yet.
        std::vector<double> w = Weights(p->Conn(), 0);
        for (double& x : w) x = -x;
        EXPECT_EQ(p->Conn().SetWeights(w.data(), 0), 6);
        EXPECT_EQ(*p->Conn().GetWeight(1, 2), -13.0);
        EXPECT_EQ(*p->Conn().GetWeight(0, 1), -2.0);
    }
    // Walks go to-neuron by to-neuron for both kinds.
    Recorder r;
    dense.Conn().Iterate(r, 1);
    ASSERT_EQ(r.seen.size(), 6u);
    // The second visit is (1, 0); in the dense GetWeights order it would have been (0, 1).
    EXPECT_EQ(r.seen[1].f, 1);
    EXPECT_EQ(r.seen[1].t, 0);
    EXPECT_TRUE(r.seen[1].trainable);
}

TEST(Connections, NewPrunedPairIsZeroExistingTrainable) {
    PairFixture p(false);
    // Built beside the fixture's own pair and never installed in the network, so the fixture's
    // weights do not show up here.
    TPrunedConnections c(&p.net, 1, 2);
    EXPECT_TRUE(c.IsConnected());
    EXPECT_EQ(c.GetNumWeights(1), 6);
    EXPECT_EQ(c.GetNumWeights(0), 6);
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(*c.GetWeight(f, t), 0.0);
            EXPECT_EQ(c.GetFlags(f, t), FMaskAll);
            EXPECT_TRUE(c.IsValid(f, t));
            EXPECT_TRUE(c.IsTrainable(f, t));
        }
    // From-neuron 2 is one past the end. Indices out of range answer false instead of throwing.
    EXPECT_FALSE(c.IsValid(2, 0));
    EXPECT_FALSE(c.IsValid(0, -1));
}

TEST(Connections, FreezeUnfreezeRemoveAdd) {
    PairFixture p(false);
    TBasicConnections& c = p.Conn();
    c.FreezeWeight(1, 2);
    EXPECT_EQ(c.GetNumWeights(1), 6);
    EXPECT_EQ(c.GetNumWeights(0), 5);
    // Freezing clears only the trainable bit; the link still exists and still counts under flag 1.
    EXPECT_EQ(c.GetFlags(1, 2), FMaskExists);
    EXPECT_FALSE(c.IsTrainable(1, 2));
    {
        // The single scripted value repeats for each draw. The block ends the script before the
        // rest of the test runs.
        ScriptedRand rnd({1000});
        c.RandomizeWeights(-1.0, 1.0);
        EXPECT_EQ(rnd.Draws(), 5);  // only trainable links draw
    }
    EXPECT_EQ(*c.GetWeight(1, 2), 13.0);
    // Puts back the weights just randomised. (1, 2) is left out because it was frozen and still
    // holds 13.
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 2; ++t) *c.GetWeight(f, t) = 10.0 * f + t + 1;
    *c.GetWeight(0, 2) = 3.0;
    Recorder r;
    c.Iterate(r, 0);
    EXPECT_EQ(r.seen.size(), 5u);
    Recorder all;
    c.Iterate(all, 1);
    ASSERT_EQ(all.seen.size(), 6u);
    // The walk ends at (1, 2), the frozen link, which flag 1 visits and flag 0 skipped above.
    EXPECT_FALSE(all.seen[5].trainable);
    c.UnfreezeWeight(1, 2);
    EXPECT_EQ(c.GetNumWeights(0), 6);

    // A removed link is gone from the counts and from Aggregate.
    c.RemoveWeight(0, 1);
    // A removed link still has a weight slot in a pruned pair: GetWeight returns a pointer to it,
    // now zero, instead of throwing.
    EXPECT_EQ(*c.GetWeight(0, 1), 0.0);
    EXPECT_EQ(c.GetFlags(0, 1), 0);
    EXPECT_EQ(c.GetNumWeights(1), 5);
    EXPECT_EQ(c.GetNumWeights(0), 5);
    c.UnfreezeWeight(0, 1);  // no link: nothing happens
    EXPECT_EQ(c.GetFlags(0, 1), 0);
    *c.GetWeight(0, 1) = 99.0;  // weight of a missing link never reaches the sum
    double* x = p.net.GetLayer(1).Values();
    x[0] = 1.0;
    x[1] = 2.0;
    // Aggregate adds to what the array already holds, so the starting 0.5 must survive in each
    // sum.
    double net[3] = {0.5, 0.5, 0.5};
    c.Aggregate(net);
    EXPECT_DOUBLE_EQ(net[0], 0.5 + (1.0 * 1 + 2.0 * 11));
    // Only from-neuron 1 contributes: 0.5 + 2 * 12 = 24.5. Counting the missing link would add
    // another 99.
    EXPECT_DOUBLE_EQ(net[1], 0.5 + (2.0 * 12));
    EXPECT_DOUBLE_EQ(net[2], 0.5 + (1.0 * 3 + 2.0 * 13));

    // Adding a missing link clears the stale 99 to zero and sets both flag bits.
    c.AddWeight(0, 1);
    EXPECT_EQ(c.GetFlags(0, 1), FMaskAll);
    EXPECT_EQ(*c.GetWeight(0, 1), 0.0);
    *c.GetWeight(0, 1) = 4.0;
    c.AddWeight(0, 1);  // an existing link keeps its weight
    EXPECT_EQ(*c.GetWeight(0, 1), 4.0);
}

// A dense pair keeps each link existing and trainable. Requests that agree with this do nothing,
// while removing or freezing a link throws.
TEST(Connections, DenseSingleWeightOperations) {
    PairFixture p(true);
    TBasicConnections& c = p.Conn();
    EXPECT_NO_THROW(c.AddWeight(0, 0));
    EXPECT_NO_THROW(c.UnfreezeWeight(0, 0));
    EXPECT_THROW(c.RemoveWeight(0, 0), TInternalError);
    EXPECT_THROW(c.FreezeWeight(0, 0), TInternalError);
    EXPECT_NO_THROW(c.SetFlags(0, 0, FMaskExists));  // accepted, nothing stored
    EXPECT_EQ(c.GetFlags(0, 0), FMaskAll);
    EXPECT_THROW(c.SetFlags(0, 0, 0), TInternalError);
    EXPECT_EQ(c.GetNumWeights(0), 6);
}

TEST(Connections, RandomWeightsFollowTheFormulaInStorageOrder) {
    for (bool dense : {true, false}) {
        PairFixture p(dense);
        {
            // Each draw r becomes low + (high - low) * (r % 32767) / 32767. With these bounds
            // 16383 gives about 0.99994, and 32766 stays just below 3.
            ScriptedRand rnd({0, 16383, 32767, 32766, 1, 20000});
            p.Conn().RandomizeWeights(-1.0, 3.0);
            EXPECT_EQ(rnd.Draws(), 6);
        }
        // Storage order: to-neuron by to-neuron, from-neuron within.
        const int r[] = {0, 16383, 32767, 32766, 1, 20000};
        int k = 0;
        for (int t = 0; t < 3; ++t)
            for (int f = 0; f < 2; ++f) EXPECT_EQ(*p.Conn().GetWeight(f, t), WeightFor(-1.0, 3.0, r[k++]));
        EXPECT_EQ(*p.Conn().GetWeight(0, 1), -1.0);  // r = 32767 gives low
        // Equal bounds leave nothing to choose, so the value is written directly and the generator
        // does not advance.
        ScriptedRand none({5});
        p.Conn().RandomizeWeights(0.25, 0.25);
        EXPECT_EQ(none.Draws(), 0);
        for (double w : Weights(p.Conn(), 1)) EXPECT_EQ(w, 0.25);
    }
    // Bounds further apart than the double range reaches: the same draws, halved
    // and doubled, within the bounds.
    {
        // This is 2^1023, so high - low would be 2^1024, which overflows a double to infinity.
        const double far = std::ldexp(1.0, 1023);
        PairFixture q(true);
        ScriptedRand rnd({0, 16383, 32767, 32766, 1, 20000});
        q.Conn().RandomizeWeights(-far, far);
        int k = 0;
        for (int t = 0; t < 3; ++t)
            for (int f = 0; f < 2; ++f) {
                const int r = std::vector<int>{0, 16383, 32767, 32766, 1, 20000}[static_cast<size_t>(k++)];
                // Halving the bounds keeps their difference at 2^1023, which is finite; doubling
                // afterwards restores the scale.
                EXPECT_EQ(*q.Conn().GetWeight(f, t), 2 * WeightFor(-far / 2, far / 2, r));
            }
        EXPECT_EQ(*q.Conn().GetWeight(0, 0), -far);
    }
    // Real draws stay in [low, high).
    PairFixture p(false);
    // The scripts above have gone out of scope, so these numbers come from the ordinary generator.
    p.Conn().RandomizeWeights(-0.5, 0.5);
    for (double w : Weights(p.Conn(), 1)) {
        EXPECT_GE(w, -0.5);
        EXPECT_LT(w, 0.5);
    }
}

TEST(Connections, AllFlagsRoundTrip) {
    PairFixture p(false);
    TBasicConnections& c = p.Conn();
    c.FreezeWeight(0, 2);
    c.RemoveWeight(1, 0);
    // Only existing links are saved, one byte each: 3 is existing and trainable, 1 is existing but
    // frozen.
    std::vector<std::uint8_t> saved = c.GetAllFlags();
    // Walk order: (0,0), (0,1), (1,1), (0,2), (1,2); (1,0) no longer exists.
    EXPECT_EQ(saved, (std::vector<std::uint8_t>{3, 3, 3, 1, 3}));
    c.FreezeAll();
    EXPECT_EQ(c.GetNumWeights(0), 0);
    EXPECT_EQ(c.GetNumWeights(1), 5);
    // The bytes are matched to links by walk order, so the same links must exist as when they were
    // saved.
    c.SetAllFlags(saved);
    EXPECT_EQ(c.GetAllFlags(), saved);
    EXPECT_EQ(c.GetNumWeights(0), 4);
    // Two bytes cannot cover five existing links, so the size mismatch throws.
    EXPECT_THROW(c.SetAllFlags({3, 3}), TInternalError);
}

TEST(Connections, EmptyPair) {
    TConnectedNetwork net(3, {0, 2, 3});
    // The two layers were never connected, yet the lookup still returns an object: an empty one
    // that can be queried and walked.
    TBasicConnections& c = net.GetConnections(1, 2);
    EXPECT_FALSE(c.IsConnected());
    EXPECT_STREQ(c.GetConnectionsNType(), "Empty");
    EXPECT_EQ(c.GetNumWeights(1), 0);
    EXPECT_FALSE(c.IsValid(0, 0));
    double net3[3] = {1, 2, 3};
    c.Aggregate(net3);
    EXPECT_EQ(net3[2], 3.0);
    // There is no weight storage to point into, so this throws, unlike a removed link in a pruned
    // pair.
    EXPECT_THROW(c.GetWeight(0, 0), TInternalError);
    Recorder r;
    c.Iterate(r, 1);
    EXPECT_TRUE(r.seen.empty());
}

TEST(Connections, IterateIntoAndFrom) {
    for (bool dense : {true, false}) {
        PairFixture p(dense);
        // Removes one of the two links into to-neuron 1; the links leaving from-neuron 1 are
        // untouched.
        if (!dense) p.Conn().RemoveWeight(0, 1);
        Recorder into;
        p.Conn().IterateInto(into, 1, 1);
        ASSERT_EQ(into.seen.size(), dense ? 2u : 1u);
        // Both kinds end on (1, 1) with weight 12, whether or not (0, 1) came before it.
        EXPECT_EQ(into.seen.back().w, 12.0);
        Recorder from;
        p.Conn().IterateFrom(from, 1, 1);
        ASSERT_EQ(from.seen.size(), 3u);
        EXPECT_EQ(from.seen[0].t, 0);
        EXPECT_EQ(from.seen[2].w, 13.0);
        // The walk leaves its layer pointers and numbers in the visitor, so they can still be read
        // afterwards.
        EXPECT_EQ(into.fromValues, p.net.GetLayer(1).Values());
        EXPECT_EQ(into.toLayerNum, 2);
    }
}

namespace {
// Visits the same link in three networks at once, writing the sum of the first two weights into
// the third.
struct Pairwise : TIterateObj3 {
    void Visit() override {
        *weight3 = *weight1 + *weight2;
        ++count;
    }
    int count = 0;
};
} // namespace

TEST(Connections, WalksOverSeveralNetworks) {
    PairFixture a(false), b(false), c(false);
    a.Conn().FreezeWeight(0, 0);
    Pairwise v;
    // The network the walk is called on decides which links are visited. Flag 0 skips its frozen
    // (0, 0), leaving five of six.
    a.Conn().Iterate3(v, b.net, c.net, 0);
    EXPECT_EQ(v.count, 5);
    // Networks a and b both hold 13 at this link, so c receives 26.
    EXPECT_EQ(*c.Conn().GetWeight(1, 2), 26.0);
    EXPECT_EQ(*c.Conn().GetWeight(0, 0), 1.0);  // frozen in the walked network: skipped
    EXPECT_EQ(v.toValues3, c.net.GetLayer(2).Values());
    // Kinds must agree.
    PairFixture dense(true);
    // The walked pair is pruned and the second network's pair is dense, so the walk is refused.
    EXPECT_THROW(a.Conn().Iterate3(v, dense.net, c.net, 0), TInternalError);
}
