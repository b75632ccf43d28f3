#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"

using namespace nimbrel;

namespace {

// A Nerix network of the given input MF counts (one rule, one output of 3 MFs):
// its condition layer is the layer under test.
TNerix WithInputs(std::vector<int> counts) {
    const std::vector<int> out{3};
    return TNerix(static_cast<int>(counts.size()), counts, 1, out, 1);
}

// Memberships of every condition neuron for the input vector x.
std::vector<double> Memberships(TNerix& net, std::vector<double> x) {
    net.GetLayer(1).Recall(x.data());
    TConditionLayer& cond = net.GetConditionLayer();
    cond.Recall(x.data());
    return {cond.Values(), cond.Values() + cond.Count()};
}

} // namespace

TEST(NerixLayers, ConditionLayerTablesAndDefaultCentres) {
    TNerix net = WithInputs({3, 2});
    TConditionLayer& cond = net.GetConditionLayer();
    EXPECT_STREQ(cond.GetLayerType(), "FuzzyCondition");
    EXPECT_EQ(cond.GetLayerKind(), 4);
    ASSERT_EQ(cond.Count(), 5);
    EXPECT_EQ(cond.GetNumInputs(), 2);
    const int inputOf[] = {0, 0, 0, 1, 1};
    const double centre[] = {0.0, 0.5, 1.0, 0.0, 1.0};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(cond.InputOf(j), inputOf[j]);
        EXPECT_EQ(cond.Centre(j), centre[j]);
        EXPECT_EQ(cond.GetNeuron(j).GetActivation(), &ActNerixCondition);
    }
    EXPECT_EQ(cond.GetGlobalMF(1, 1), 4);
    EXPECT_EQ(cond.GetLocalMF(4), 1);
    EXPECT_EQ(cond.GetLocalMF(2), 2);
    EXPECT_EQ(cond.GetInputMFs(1), (std::vector<int>{3, 4}));
    EXPECT_EQ(cond.GetInputMFs(0), (std::vector<int>{0, 1, 2}));
    // Neighbours stay within an input.
    EXPECT_EQ(cond.Node(2).right, nullptr);
    EXPECT_EQ(cond.Node(3).left, nullptr);
    EXPECT_EQ(cond.Node(1).left, &cond.Node(0));
    EXPECT_EQ(cond.Node(1).right, &cond.Node(2));
    // Five MFs: k / 4, the last exactly 1.
    TNerix five = WithInputs({5});
    for (int k = 0; k < 5; ++k) EXPECT_EQ(five.GetConditionLayer().Centre(k), k / 4.0);
    // Table lookups out of range are refused, not read past the tables.
    EXPECT_THROW(cond.GetGlobalMF(2, 0), TException);
    EXPECT_THROW(cond.GetGlobalMF(0, 3), TException);
    EXPECT_THROW(cond.GetLocalMF(5), TException);
    EXPECT_THROW(cond.GetInputMFs(-1), TException);
}

TEST(NerixLayers, TriangularMemberships) {
    struct Case {
        std::vector<int> counts;
        double x;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{2}, 0.25, {0.75, 0.25}},
        {{2}, -0.5, {1.0, 0.0}},  // below the first centre: left shoulder
        {{2}, 1.5, {0.0, 1.0}},   // above the last: right shoulder
        {{3}, 0.5, {0.0, 1.0, 0.0}},
        {{3}, 0.25, {0.5, 0.5, 0.0}},
        {{3}, 0.75, {0.0, 0.5, 0.5}},
        {{3}, 0.0, {1.0, 0.0, 0.0}},
        {{3}, 1.0, {0.0, 0.0, 1.0}},
        {{3}, -7.0, {1.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        TNerix net = WithInputs(c.counts);
        EXPECT_EQ(Memberships(net, {c.x}), c.expected) << "x = " << c.x;
    }
    // Each input is fuzzified from its own value.
    TNerix two = WithInputs({2, 3});
    EXPECT_EQ(Memberships(two, {0.25, 0.75}), (std::vector<double>{0.75, 0.25, 0.0, 0.5, 0.5}));
}

TEST(NerixLayers, MissingNeighbourMeansNoMembership) {
    // Centres moved inwards: beyond the right neighbour the first MF has no
    // left neighbour to fall back on, and must give 0, not read one.
    TNerix net = WithInputs({2});
    TConditionLayer& cond = net.GetConditionLayer();
    cond.Centre(0) = 0.2;
    cond.Centre(1) = 0.8;
    EXPECT_EQ(Memberships(net, {0.9}), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(Memberships(net, {0.1}), (std::vector<double>{1.0, 0.0}));
    // Centres out of order (as the genetic search may leave them) give
    // shoulders on both sides, never a division by zero.
    cond.Centre(0) = 0.7;
    cond.Centre(1) = 0.2;
    EXPECT_EQ(Memberships(net, {0.5}), (std::vector<double>{1.0, 1.0}));
    cond.Centre(1) = 0.7;
    EXPECT_EQ(Memberships(net, {0.7}), (std::vector<double>{1.0, 1.0}));
    // The per-neuron path of the activation function agrees with the layer's.
    TNerix other = WithInputs({3});
    TConditionLayer& c3 = other.GetConditionLayer();
    c3.Centre(0) = 0.6;
    for (double x : {0.0, 0.3, 0.55, 0.6, 0.7, 0.9, 1.0, 2.0}) {
        const std::vector<double> whole = Memberships(other, {x});
        for (int j = 0; j < 3; ++j) {
            ActNerixCondition(c3.GetNeuron(j), x);
            EXPECT_EQ(c3.Values()[j], whole[j]) << "x = " << x << " neuron " << j;
        }
    }
}

TEST(NerixLayers, SetMFsRefusesCountsThatDoNotFit) {
    TNerix net;
    auto check = [&](int layerSize, int inputs, std::vector<int> counts, const std::string& detail) {
        TConditionLayer cond(&net, 2, layerSize);
        try {
            cond.SetMFs(inputs, counts);
            ADD_FAILURE() << "accepted " << detail;
        } catch (const TException& e) {
            EXPECT_EQ(e.detail, detail);
            EXPECT_EQ(e.kind, "Bad Parameter");
            EXPECT_EQ(e.where, "TConditionLayer::SetMFs");
        }
    };
    check(3, 2, {2, 1}, "Must be >= 2 MF per input");
    check(5, 2, {3, 3}, "MF counts add up to 6 but the layer has 5 neurons");
    check(4, 3, {2, 2}, "Invalid number of inputs");
    TNerixOutputLayer out(&net, 5, 2);
    EXPECT_THROW(out.SetMFs(5, std::vector<int>{3}), TException);     // one count per output
    EXPECT_THROW(out.SetMFs(5, std::vector<int>{1, 4}), TException);  // fewer than 2
    EXPECT_THROW(out.SetMFs(6, std::vector<int>{3, 2}), TException);  // wrong sum
    out.SetMFs(5, std::vector<int>{3, 2});
    EXPECT_EQ(out.GetGlobalMF(1, 0), 3);
    EXPECT_EQ(out.GetLocalMF(4), 1);
    EXPECT_EQ(out.OutputOf(2), 0);
    EXPECT_EQ(out.OutputOf(3), 1);
    EXPECT_THROW(out.GetGlobalMF(1, 2), TException);
    EXPECT_THROW(out.OutputOf(5), TException);
}

TEST(NerixLayers, ConditionLayerWithoutTablesOrInputsIsRefused) {
    TNerix net;
    net.SetLayer(1, std::make_unique<TSimpleInputLayer>(&net, 1, 1));
    net.SetLayer(2, std::make_unique<TConditionLayer>(&net, 2, 2));
    const double x = 0.5;
    EXPECT_THROW(net.GetLayer(2).Recall(&x), TException);  // no MF tables yet
    // More inputs than the layer below has.
    auto cond = std::make_unique<TConditionLayer>(&net, 2, 4);
    cond->SetMFs(2, std::vector<int>{2, 2});
    net.SetLayer(2, std::move(cond));
    EXPECT_THROW(net.GetLayer(2).Recall(&x), TException);
}

TEST(NerixLayers, CentreOfGravity) {
    const std::vector<int> in{2}, out{3};
    TNerix net(1, in, 1, out, 1);
    net.Initialise(0.0, 0.0);
    TBasicLayer& actions = net.GetLayer(4);
    TBasicLayer& output = net.GetLayer(5);
    EXPECT_STREQ(output.GetLayerType(), "Defuzzify");
    EXPECT_EQ(output.GetLayerKind(), 5);
    auto recallWith = [&](std::vector<double> a) {
        std::copy(a.begin(), a.end(), actions.Values());
        output.Recall(nullptr);
        return output.Values()[0];
    };
    EXPECT_EQ(recallWith({0.2, 0.4, 0.6}), (0.0 * 0.2 + 0.5 * 0.4 + 1.0 * 0.6) / (0.2 + 0.4 + 0.6));
    EXPECT_NEAR(recallWith({0.2, 0.4, 0.6}), 0.6667, 0.00005);
    EXPECT_EQ(recallWith({0.0, 0.0, 0.0}), 0.0);  // no division
    EXPECT_EQ(recallWith({0.7, 0.0, 0.0}), 0.0);  // only the centre 0.0 active: weighted sum 0
    EXPECT_EQ(recallWith({0.0, 0.0, 0.3}), 1.0);
}

TEST(NerixLayers, OutputOutsideUnitRangeIsPrintedAndKept) {
    const std::vector<int> in{2}, out{2};
    TNerix net(1, in, 1, out, 1);
    net.Initialise(0.0, 0.0);
    net.SetWeightValue(4, 1, 0, 1.2);
    TBasicLayer& actions = net.GetLayer(4);
    TBasicLayer& output = net.GetLayer(5);
    actions.Values()[0] = 0.0;
    actions.Values()[1] = 0.5;
    ::testing::internal::CaptureStdout();
    output.Recall(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1.2\n");
    EXPECT_EQ(output.Values()[0], 1.2);
    // Below zero alike; in range nothing is printed.
    net.SetWeightValue(4, 1, 0, -0.25);
    ::testing::internal::CaptureStdout();
    output.Recall(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "-0.25\n");
    EXPECT_EQ(output.Values()[0], -0.25);
    net.SetWeightValue(4, 1, 0, 1.0);
    ::testing::internal::CaptureStdout();
    output.Recall(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(NerixLayers, FunctionsWithoutMeaningNeverEndTheProgram) {
    const std::vector<int> in{2}, out{2};
    TNerix net(1, in, 1, out, 1);
    TBasicLayer& output = net.GetLayer(5);
    EXPECT_EQ(output.GetCommonActivation(), &ActCog);
    // "cog" applied directly, and "null" of the empty bias layer's neurons: refused.
    const double x[] = {0.5};
    EXPECT_THROW(output.Activate(x), TException);
    EXPECT_EQ(net.GetLayer(0).GetCommonActivation(), &ActNull);
    // The output layer's neurons are fixed by its MF tables.
    EXPECT_THROW(output.InsertNeuron(0), TException);
    EXPECT_THROW(output.RemoveNeuron(0), TException);
    EXPECT_THROW(net.GetLayer(2).InsertNeuron(0), TException);
    // The network refuses editing the layers tied to MF tables.
    EXPECT_THROW(net.InsertNeuron(4, 0, 0.0, 0.0, true), TException);
    EXPECT_THROW(net.RemoveNeuron(2, 0), TException);
    EXPECT_EQ(net.GetLayer(4).Count(), 2);
    EXPECT_EQ(net.GetLayer(2).Count(), 2);
}

TEST(NerixLayers, ClonedLayersKeepCentresAndTables) {
    TNerix net = WithInputs({3, 2});
    TConditionLayer& cond = net.GetConditionLayer();
    cond.Centre(1) = 0.3;
    cond.Centre(4) = 0.9;
    TNerix other = WithInputs({3, 2});
    auto copy = cond.Clone(other);
    auto& c = dynamic_cast<TConditionLayer&>(*copy);
    EXPECT_EQ(c.Centre(1), 0.3);
    EXPECT_EQ(c.Centre(4), 0.9);
    EXPECT_EQ(c.MFCounts(), (std::vector<int>{3, 2}));
    // The copy's neighbours are its own neurons.
    EXPECT_EQ(c.Node(1).left, &c.Node(0));
    EXPECT_EQ(&c.Network(), &other);
    EXPECT_EQ(c.GetNeuron(2).output, &c.Values()[2]);

    auto outCopy = net.GetNerixOutputLayer().Clone(other);
    auto& o = dynamic_cast<TNerixOutputLayer&>(*outCopy);
    EXPECT_EQ(o.GetNumActions(), 3);
    EXPECT_EQ(o.MFCounts(), (std::vector<int>{3}));
    EXPECT_EQ(o.GetCommonActivation(), &ActCog);
}
