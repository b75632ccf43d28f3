#include <gtest/gtest.h>

#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"

using namespace nimbrel;

namespace {

// Inputs with MF counts (3, 2), two rules, outputs with MF counts (3, 2).
struct NerixFixture {
    std::vector<int> in{3, 2}, out{3, 2};
    TNerix net{2, in, 2, out, 2};
    NerixFixture() {
        net.Initialise(0.0, 0.0);
        // Recognisable output centres: 10 + action index.
        for (int a = 0; a < 5; ++a) *Out().GetWeight(a, 0) = 10.0 + a;
    }
    TBasicConnections& In() { return net.GetConnections(1, 2); }
    TBasicConnections& Out() { return net.GetConnections(4, 5); }
};

struct Recorder : TIterateObj {
    struct Seen {
        int f, t;
        double w;
        bool trainable;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    void Visit() override { seen.push_back({fromNeuron, toNeuron, *weight, trainable}); }
};

std::vector<Recorder::Seen> Walk(TBasicConnections& c, int flag) {
    Recorder r;
    c.Iterate(r, flag);
    return r.seen;
}

} // namespace

TEST(NerixConnections, KindsAndLinkSets) {
    NerixFixture f;
    EXPECT_STREQ(f.In().GetConnectionsNType(), "ToConditionConnections");
    EXPECT_STREQ(f.Out().GetConnectionsNType(), "ToOutputConnections");
    EXPECT_TRUE(f.In().IsConnected());
    struct Case {
        int from, to;
        bool in, out;
    };
    // Input 0 has conditions 0..2, input 1 conditions 3..4; actions 0..2
    // belong to output 0, actions 3..4 to output 1.
    const Case cases[] = {
        {0, 2, true, false},  {2, 0, false, true},  {1, 2, false, false}, {1, 3, true, false}, {0, 5, false, false},
        {1, 4, true, false},  {3, 1, false, true},  {4, 1, false, true}, {4, 0, false, false},
        {-1, 0, false, false}, {0, -1, false, false}, {5, 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.In().IsValid(c.from, c.to), c.in) << c.from << "->" << c.to;
        EXPECT_EQ(f.Out().IsValid(c.from, c.to), c.out) << c.from << "->" << c.to;
    }
    EXPECT_EQ(f.In().GetNumWeights(1), 5);
    EXPECT_EQ(f.Out().GetNumWeights(1), 5);
}

TEST(NerixConnections, WeightsAreTheCentres) {
    NerixFixture f;
    TConditionLayer& cond = f.net.GetConditionLayer();
    // The link's weight and the condition neuron's centre are one storage.
    *f.In().GetWeight(1, 4) = 0.375;
    EXPECT_EQ(cond.Centre(4), 0.375);
    cond.Centre(2) = 0.8;
    EXPECT_EQ(*f.In().GetWeight(0, 2), 0.8);
    EXPECT_EQ(f.net.GetWeightValue(1, 0, 2), 0.8);
    EXPECT_EQ(f.net.GetOutputCentres().Centres()[3], 13.0);
    // Walks: conditions in order from their inputs; actions in order to their outputs.
    EXPECT_EQ(Walk(f.In(), 1), (std::vector<Recorder::Seen>{{0, 0, 0.0, true},
                                                           {0, 1, 0.5, true},
                                                           {0, 2, 0.8, true},
                                                           {1, 3, 0.0, true},
                                                           {1, 4, 0.375, true}}));
    EXPECT_EQ(Walk(f.Out(), 0), (std::vector<Recorder::Seen>{{0, 0, 10.0, true},
                                                            {1, 0, 11.0, true},
                                                            {2, 0, 12.0, true},
                                                            {3, 1, 13.0, true},
                                                            {4, 1, 14.0, true}}));
    // Weight vector get and set through the base operations.
    std::vector<double> w(5);
    EXPECT_EQ(f.Out().GetWeights(w.data(), 1), 5);
    EXPECT_EQ(w, (std::vector<double>{10, 11, 12, 13, 14}));
    for (double& x : w) x /= 20.0;
    EXPECT_EQ(f.Out().SetWeights(w.data(), 0), 5);
    EXPECT_EQ(*f.Out().GetWeight(4, 1), 0.7);
}

TEST(NerixConnections, IterateIntoAndFrom) {
    NerixFixture f;
    Recorder into;
    f.Out().IterateInto(into, 0, 1);  // output 0 has three MFs
    EXPECT_EQ(into.seen, (std::vector<Recorder::Seen>{{0, 0, 10.0, true}, {1, 0, 11.0, true}, {2, 0, 12.0, true}}));
    Recorder from;
    f.In().IterateFrom(from, 1, 1);  // input 1: conditions 3 and 4 only
    EXPECT_EQ(from.seen, (std::vector<Recorder::Seen>{{1, 3, 0.0, true}, {1, 4, 1.0, true}}));
    Recorder one;
    f.In().IterateInto(one, 2, 1);
    f.Out().IterateFrom(one, 4, 1);
    EXPECT_EQ(one.seen, (std::vector<Recorder::Seen>{{0, 2, 1.0, true}, {4, 1, 14.0, true}}));
    // The network-wide walks reach the centres too.
    Recorder net;
    f.net.IterateFrom(net, 4, 3, 1);  // action 3: its centre link only
    ASSERT_EQ(net.seen.size(), 1u);
    EXPECT_EQ(net.seen[0].w, 13.0);
    // Aggregate sums the centres weighted by the from-values (not used in recall).
    f.net.GetLayer(4).Values()[3] = 2.0;
    f.net.GetLayer(4).Values()[4] = 0.5;
    double sums[2] = {0.0, 0.0};
    f.Out().Aggregate(sums);
    EXPECT_EQ(sums[1], 2.0 * 13.0 + 0.5 * 14.0);
}

TEST(NerixConnections, FrozenLinksAndFlags) {
    NerixFixture f;
    f.In().FreezeWeight(0, 1);
    EXPECT_EQ(f.In().GetFlags(0, 1), FMaskExists);
    EXPECT_FALSE(f.In().IsTrainable(0, 1));
    EXPECT_TRUE(f.In().IsTrainable(0, 2));
    EXPECT_EQ(Walk(f.In(), 0).size(), 4u);  // the trainable walk skips it
    const auto all = Walk(f.In(), 1);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_FALSE(all[1].trainable);
    f.In().UnfreezeWeight(0, 1);
    EXPECT_EQ(f.In().GetFlags(0, 1), FMaskAll);

    // Random weights and the frozen link: the centre keeps its value.
    f.Out().FreezeWeight(2, 0);
    f.Out().RandomizeWeights(0.25, 0.25);
    EXPECT_EQ(f.net.GetOutputCentres().Centres(), (std::vector<double>{0.25, 0.25, 12.0, 0.25, 0.25}));

    // What the forgetting trainer does: save, freeze all, restore.
    const std::vector<std::uint8_t> saved = f.Out().GetAllFlags();
    EXPECT_EQ(saved, (std::vector<std::uint8_t>{3, 3, 1, 3, 3}));
    f.Out().FreezeAll();
    EXPECT_EQ(f.Out().GetNumWeights(0), 0);
    EXPECT_EQ(f.Out().GetNumWeights(1), 5);
    f.Out().SetAllFlags(saved);
    EXPECT_EQ(f.Out().GetNumWeights(0), 4);

    // The link set is fixed: removing and adding change nothing.
    f.In().RemoveWeight(0, 0);
    f.In().AddWeight(1, 0);
    EXPECT_TRUE(f.In().IsValid(0, 0));
    EXPECT_FALSE(f.In().IsValid(1, 0));
}

TEST(NerixConnections, CloneKeepsCentresAndTrainableFlags) {
    NerixFixture f;
    f.In().FreezeWeight(1, 3);
    f.Out().FreezeWeight(0, 0);
    f.net.GetConditionLayer().Centre(1) = 0.4;
    TNerix copy(f.net);
    EXPECT_EQ(copy.GetConnections(1, 2).GetFlags(1, 3), FMaskExists);
    EXPECT_EQ(copy.GetConnections(4, 5).GetFlags(0, 0), FMaskExists);
    EXPECT_EQ(copy.GetConnections(1, 2).GetNumWeights(0), 4);
    EXPECT_EQ(copy.GetConditionLayer().Centre(1), 0.4);
    EXPECT_EQ(copy.GetOutputCentres().Centres(), f.net.GetOutputCentres().Centres());
    // The copy's storage is its own.
    *copy.GetConnections(4, 5).GetWeight(1, 0) = -1.0;
    copy.GetConnections(1, 2).UnfreezeWeight(1, 3);
    EXPECT_EQ(*f.Out().GetWeight(1, 0), 11.0);
    EXPECT_EQ(f.In().GetFlags(1, 3), FMaskExists);
    // Clone through the base interface keeps the kind.
    auto base = f.net.Clone();
    EXPECT_STREQ(base->GetNetworkType(), "Nerix");
    EXPECT_NE(dynamic_cast<TNerix*>(base.get()), nullptr);
}

TEST(NerixConnections, WalksOverTwoAndThreeNetworks) {
    NerixFixture f;
    TNerix second(f.net), third(f.net);
    second.GetConditionLayer().Centre(3) = 0.25;
    // w1 -= w2 over the centre pairs, as an update against a gradient would.
    struct Minus : TIterateObj2 {
        int visits = 0;
        void Visit() override {
            *weight1 -= *weight2;
            ++visits;
        }
    } minus;
    f.In().FreezeWeight(0, 0);
    f.In().Iterate2(minus, second, 0);
    EXPECT_EQ(minus.visits, 4);  // the first network's flags choose
    EXPECT_EQ(f.net.GetConditionLayer().Centre(3), -0.25);
    EXPECT_EQ(f.net.GetConditionLayer().Centre(2), 0.0);
    struct Sum3 : TIterateObj3 {
        void Visit() override { *weight1 = *weight2 + *weight3; }
    } sum3;
    f.Out().Iterate3(sum3, second, third, 1);
    EXPECT_EQ(f.net.GetOutputCentres().Centres()[4], 28.0);
    // A network whose pair is of another kind is a broken invariant, reported.
    TNerix empty;
    EXPECT_ANY_THROW(f.In().Iterate2(minus, empty, 1));
}

TEST(NerixConnections, RefusedWhereTheyCannotBeBuiltOrEdited) {
    NerixFixture f;
    // Only into a fuzzy layer with its tables.
    EXPECT_THROW(TToConditionConnections(&f.net, 1, 3), TException);
    EXPECT_THROW(TToOutputConnections(&f.net, 3, 5), TException);  // 2 rules, 5 actions
    EXPECT_THROW(TToOutputConnections(&f.net, 4, 4), TException);
    EXPECT_THROW(TToConditionConnections(&f.net, 0, 2), TException);  // layer 0 has no inputs
    // Neuron removal is refused as a TException.
    EXPECT_THROW(f.In().RemoveFromNeuron(0), TException);
    EXPECT_THROW(f.In().RemoveToNeuron(0), TException);
    EXPECT_THROW(f.Out().RemoveFromNeuron(0), TException);
    EXPECT_THROW(f.Out().RemoveToNeuron(0), TException);
}
