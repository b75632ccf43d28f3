/*
 * Checks a Nerix network from construction to recall: its fixed chain of layers, its four weight
 * layers, the exact errors it raises, copying, recall over data sets and the structure check for
 * networks assembled by hand. Most tests start from one of two builders, a tiny network with
 * hand-picked weights or a medium one with default weights, and then change single weights or
 * flags. Many results are compared with exact equality, so the expected values repeat the order of
 * the network's own floating-point operations. Where random weights are involved, the source is
 * seeded or scripted first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nbcore/base/NumText.h"
#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetTestUtil.h"

using namespace nimbrel;
using nimbrel::testing::ScriptedRand;
using nimbrel::testing::WeightFor;

namespace {

// Kept separate from the network's own activation function, so that hand-computed activations do
// not depend on the code under test.
double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// One input with 2 MFs, two rules, one output with 2 MFs, weights by hand.
TNerix Tiny() {
    const std::vector<int> in{2}, out{2};
    TNerix net(1, in, 2, out, 1);
    // Puts the centres at 0.0 and 1.0 without drawing random numbers. It has to come before the
    // two calls below, because it also resets every trainable rule and action weight.
    net.Initialise(0.0, 0.0);
    // Condition-major: (c0,r0) (c0,r1) (c1,r0) (c1,r1).
    net.SetWeightLayer(2, std::vector<double>{1.0, -1.0, 0.5, 2.0});
    // Rule-major: (r0,a0) (r0,a1) (r1,a0) (r1,a1).
    net.SetWeightLayer(3, std::vector<double>{2.0, -1.0, 0.0, 1.0});
    return net;
}

// Inputs (3, 3), five rules, one output of 3 MFs.
TNerix Medium() {
    // Gives 6 conditions, 5 rules and 3 actions, hence 6 * 5 = 30 rule links and 5 * 3 = 15 action
    // links. The sizes differ from each other, so a mix-up of rows and columns shows up in the
    // tests.
    const std::vector<int> in{3, 3}, out{3};
    return TNerix(2, in, 5, out, 1);
}

// Runs f and compares all three text fields of the TException exactly. A missing exception is
// recorded without stopping the test, so later checks still run; an exception of another type is
// not caught here and fails the whole test.
template <class F>
void ExpectError(F f, const std::string& detail, const std::string& kind, const std::string& where) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << detail;
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, detail);
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(e.where, where);
    }
}

// Builds a data set in which row r holds xs[r] in every input column and targets[r] in every
// output column, or 0.0 when no targets are given. Non-empty targets must be at least as long as
// xs. The capacity equals the number of rows, so one further AddRow pushes out the oldest.
std::unique_ptr<Data> Rows(std::vector<double> xs, std::vector<double> targets = {}, int inputs = 1,
                           int outputs = 1) {
    auto d = std::make_unique<Data>(static_cast<int>(xs.size()), inputs, outputs, false);
    for (size_t r = 0; r < xs.size(); ++r) {
        std::vector<double> in(static_cast<size_t>(inputs), xs[r]);
        std::vector<double> out(static_cast<size_t>(outputs), targets.empty() ? 0.0 : targets[r]);
        d->AddRow(in.data(), out.data(), nullptr);
    }
    return d;
}

} // namespace

TEST(Nerix, ShapeLayersAndWeightLayers) {
    TNerix net = Medium();
    EXPECT_STREQ(net.GetNetworkType(), "Nerix");
    ASSERT_EQ(net.GetNumLayers(), 6);
    EXPECT_EQ(net.GetInputLayer(), 1);
    EXPECT_EQ(net.GetOutputLayer(), 5);
    // Layer 0 has no neurons. The others follow from the constructor arguments: 2 inputs, 3 + 3
    // conditions, 5 rules, 3 actions, 1 output.
    const int counts[] = {0, 2, 6, 5, 3, 1};
    const char* types[] = {"Simple", "Input", "FuzzyCondition", "Simple", "Simple", "Defuzzify"};
    const TActivationFn fns[] = {ActNull, ActLinear, ActNerixCondition, ActSigmoid, ActSigmoid, ActCog};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(net.GetLayer(i).Count(), counts[i]) << i;
        EXPECT_STREQ(net.GetLayer(i).GetLayerType(), types[i]);
        EXPECT_EQ(net.GetLayer(i).GetCommonActivation(), fns[i]) << i;
    }
    const char* pairKinds[] = {"ToConditionConnections", "Pruneable", "Pruneable", "ToOutputConnections"};
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to) {
            // Only the chain 1->2->3->4->5 is linked. This also keeps pairKinds[from - 1] in
            // range, as it is read only when from is 1 to 4.
            const bool linked = to == from + 1 && from >= 1;
            EXPECT_EQ(net.GetConnections(from, to).IsConnected(), linked) << from << "->" << to;
            EXPECT_STREQ(net.GetConnections(from, to).GetConnectionsNType(), linked ? pairKinds[from - 1] : "Empty");
        }
    // The outer weight layers hold one centre per condition or action, not a full matrix: 6 and 3.
    // The inner ones are full: 6 * 5 and 5 * 3.
    const int sizes[] = {6, 30, 15, 3};
    for (int wl = 1; wl <= 4; ++wl) {
        EXPECT_EQ(net.GetWeightLayerSize(wl), sizes[wl - 1]);
        EXPECT_EQ(net.GetWeightLayer(wl).size(), static_cast<size_t>(sizes[wl - 1]));
    }
    // 6 + 30 + 15 + 3 = 54. Flag 1 counts all links and flag 0 only the trainable ones, so equal
    // counts mean that nothing starts out frozen.
    EXPECT_EQ(net.GetNumWeights(1), 54);
    EXPECT_EQ(net.GetNumWeights(0), 54);
    const TNerixStructure s = net.GetStructure();
    EXPECT_EQ(s.inputs, 2);
    EXPECT_EQ(s.conditions, 6);
    EXPECT_EQ(s.mfPerInput, (std::vector<int>{3, 3}));
    EXPECT_EQ(s.rules, 5);
    EXPECT_EQ(s.actions, 3);
    EXPECT_EQ(s.mfPerOutput, (std::vector<int>{3}));
    EXPECT_EQ(s.outputs, 1);
    // New networks: rule and action weights 0.0, every link trainable.
    for (double w : net.GetWeightLayer(2)) EXPECT_EQ(w, 0.0);
    EXPECT_EQ(net.GetWeightLayer(1), (std::vector<double>{0.0, 0.5, 1.0, 0.0, 0.5, 1.0}));
    EXPECT_NO_THROW(net.CheckStructure("", "NetworkFiler::LoadNetwork"));
}

TEST(Nerix, ConstructorRefusals) {
    const std::vector<int> one{1}, two{2}, three{3}, twoTwo{2, 2};
    // Inputs are tested before any output count is looked at.
    ExpectError([&] { TNerix(1, one, 2, one, 1); }, "Must be >= 2 MF per input", "Bad Parameter",
                "TNerix::TNerix");
    // The bad count comes second here, and again in the output case below, so a test of the first
    // entry alone would not pass.
    ExpectError([&] { TNerix(2, std::vector<int>{3, 1}, 2, two, 1); }, "Must be >= 2 MF per input",
                "Bad Parameter", "TNerix::TNerix");
    ExpectError([&] { TNerix(1, three, 2, one, 1); }, "Must be >= 2 MF per output", "Bad Parameter",
                "TNerix::TNerix");
    ExpectError([&] { TNerix(1, three, 2, std::vector<int>{2, 0}, 2); }, "Must be >= 2 MF per output",
                "Bad Parameter", "TNerix::TNerix");
    // Counts that do not fit, and sizes checked before anything is allocated.
    EXPECT_THROW(TNerix(2, three, 2, two, 1), TException);
    EXPECT_THROW(TNerix(0, std::vector<int>{}, 2, two, 1), TException);
    EXPECT_THROW(TNerix(1, three, -4, two, 1), TException);
    EXPECT_THROW(TNerix(1, three, 2, twoTwo, 1), TException);
    EXPECT_THROW(TNerix(1, std::vector<int>{2000000000}, 2, two, 1), TException);
    // No single count is extreme here; it is the sum, 20000 * 1000, that has to be refused.
    const std::vector<int> many(20000, 1000);
    EXPECT_THROW(TNerix(20000, many, 2, two, 1), TException);  // 20,000,000 conditions
    EXPECT_THROW(TNerix(1, three, 100000000, two, 1), TException);        // too many rules
    EXPECT_THROW(TNerix(1, std::vector<int>{100000}, 1000, two, 1), TException);  // 10^8 links
}

TEST(Nerix, InitialiseSetsDefaultsAndDrawsRuleWeightsInOrder) {
    TNerix net = Medium();
    // Moved off its default so that the check below proves Initialise puts the centres back.
    net.GetConditionLayer().Centre(1) = 0.9;
    ScriptedRand rand({0, 1000, 32767, 20000, 5});
    net.Initialise(-1.0, 1.0);
    // 30 rule links plus 15 action links. The nine centres take no draws, so they do not shift the
    // sequence.
    EXPECT_EQ(rand.Draws(), 45);
    EXPECT_EQ(net.GetWeightLayer(1), (std::vector<double>{0.0, 0.5, 1.0, 0.0, 0.5, 1.0}));
    EXPECT_EQ(net.GetWeightLayer(4), (std::vector<double>{0.0, 0.5, 1.0}));
    // Rule links are drawn to-neuron by to-neuron: weight (c, r) is draw r * 6 + c.
    const std::vector<int> script{0, 1000, 32767, 20000, 5};
    // Values are stored condition by condition but drawn rule by rule. For c = 1, r = 2 the
    // element is 1 * 5 + 2 = 7 and the draw is 2 * 6 + 1 = 13, which gives script[3], 20000.
    // Drawing in storage order would give script[2] instead.
    const std::vector<double> w2 = net.GetWeightLayer(2);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r) {
            const double w = w2[static_cast<size_t>(c) * 5 + r];
            EXPECT_EQ(w, WeightFor(-1.0, 1.0, script[(r * 6 + c) % 5]));
            EXPECT_GE(w, -1.0);
            EXPECT_LE(w, 1.0);
        }
    // Then the action links, after all 30 rule links: weight (r, a) is draw 30 + a * 5 + r.
    const std::vector<double> w3 = net.GetWeightLayer(3);
    for (int r = 0; r < 5; ++r)
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(w3[static_cast<size_t>(r) * 3 + a], WeightFor(-1.0, 1.0, script[(30 + a * 5 + r) % 5]));
}

TEST(Nerix, InitialiseWithEqualBoundsDrawsNothing) {
    TNerix net = Medium();
    ScriptedRand rand({123});
    net.Initialise(0.0, 0.0);
    EXPECT_EQ(rand.Draws(), 0);
    // Every rule and action activation 0.5: the output is the mean of the centres.
    double out = -1.0;
    // With zero weights each net input is 0 and the sigmoid gives 0.5 whatever the memberships
    // are. The output is then (0.0 + 0.5 + 1.0) * 0.5 / 1.5 = 0.5, also for inputs outside 0 to 1.
    for (double x : {-1.0, 0.0, 0.3, 1.0, 4.0}) {
        const double in[] = {x, 0.5};
        net.Recall(in, &out);
        EXPECT_EQ(out, 0.5);
        for (int r = 0; r < 5; ++r) EXPECT_EQ(net.GetLayer(3).Values()[r], 0.5);
    }
    // An untrainable rule link keeps its value.
    net.GetConnections(2, 3).FreezeWeight(0, 0);
    // Freezing does not block a direct write: the value is set after the link is frozen, and only
    // Initialise passes over it.
    net.SetWeightValue(2, 0, 0, 0.75);
    net.Initialise(0.5, 0.5);
    EXPECT_EQ(net.GetWeightValue(2, 0, 0), 0.75);
    EXPECT_EQ(net.GetWeightValue(2, 1, 0), 0.5);
    ExpectError([&] { net.Initialise(1.0, -1.0); }, "Minimum weight above maximum weight", "Bad Parameter",
                "TNerix::Initialise");
}

TEST(Nerix, RecallOfATinyNetworkByHand) {
    TNerix net = Tiny();
    const double x = 0.25;
    double out = 0.0;
    net.Recall(&x, &out);
    // Memberships 0.75 and 0.25; each net input a per-pair sum from 0.0.
    const double m0 = 0.75, m1 = 0.25;
    // The leading 0.0 and the order of the terms copy the network's summation, which the exact
    // comparisons below need. Here the net input is 0.75 + 0.125 = 0.875.
    const double r0 = Sigmoid(0.0 + m0 * 1.0 + m1 * 0.5);
    const double r1 = Sigmoid(0.0 + m0 * -1.0 + m1 * 2.0);
    const double a0 = Sigmoid(0.0 + r0 * 2.0 + r1 * 0.0);
    const double a1 = Sigmoid(0.0 + r0 * -1.0 + r1 * 1.0);
    EXPECT_EQ(net.GetLayer(2).Values()[0], 0.75);
    EXPECT_EQ(net.GetLayer(2).Values()[1], 0.25);
    EXPECT_EQ(net.GetLayer(3).Values()[0], r0);
    EXPECT_EQ(net.GetLayer(3).Values()[1], r1);
    EXPECT_EQ(net.GetLayer(4).Values()[1], a1);
    EXPECT_EQ(out, (0.0 * a0 + 1.0 * a1) / (a0 + a1));
    // Fixed numbers back up the formulas above, so an error shared by the test's arithmetic and
    // the network's would still be noticed.
    EXPECT_NEAR(r0, 0.7057850278370112, 1e-15);
    EXPECT_NEAR(a1, 0.4334076050411305, 1e-15);
    EXPECT_NEAR(out, 0.350250707458481, 1e-14);
    // Moving an output centre moves the output: centre of gravity with centres 0.2 and 0.9.
    net.SetWeightValue(4, 0, 0, 0.2);
    // Output centres enter only the last step, so a0 and a1 from the first recall remain valid in
    // the expected value.
    net.SetWeightValue(4, 1, 0, 0.9);
    net.Recall(&x, &out);
    EXPECT_EQ(out, (0.2 * a0 + 0.9 * a1) / (a0 + a1));
    // So does an input centre: with centres 0.5 and 1.0, x = 0.25 is fully the first MF.
    net.SetWeightValue(1, 0, 0, 0.5);
    net.Recall(&x, &out);
    EXPECT_EQ(net.GetLayer(2).Values()[0], 1.0);
    EXPECT_EQ(net.GetLayer(2).Values()[1], 0.0);
    EXPECT_EQ(net.GetLayer(3).Values()[0], Sigmoid(0.0 + 1.0 * 1.0 + 0.0 * 0.5));
}

TEST(Nerix, SingleWeightsAndTheirRefusals) {
    TNerix net = Medium();
    net.SetWeightValue(2, 4, 3, 0.125);
    EXPECT_EQ(net.GetWeightValue(2, 4, 3), 0.125);
    EXPECT_EQ(*net.GetConnections(2, 3).GetWeight(4, 3), 0.125);
    net.SetWeightValue(3, 2, 1, -0.5);
    EXPECT_EQ(*net.GetConnections(3, 4).GetWeight(2, 1), -0.5);
    // Condition 4 is the second MF of input 1, whose conditions start at 3. The write is read back
    // through the condition layer, because the weight and the centre are the same storage.
    net.SetWeightValue(1, 1, 4, 0.3);
    EXPECT_EQ(net.GetConditionLayer().Centre(4), 0.3);
    double v = 0.0;
    net.GetWeightValue(1, 1, 4, v);
    EXPECT_EQ(v, 0.3);
    net.SetWeightValue(4, 2, 0, 0.8);
    EXPECT_EQ(net.GetOutputCentres().Centres()[2], 0.8);

    const char* bad = "Bad Parameter";
    const std::string get = "TNerix::GetWeightValue", set = "TNerix::SetWeightValue";
    for (int wl : {0, 5, -1}) {
        ExpectError([&] { net.GetWeightValue(wl, 0, 0); }, "Invalid weight layer", bad, get);
        // The weight layer is tested first, whatever the neurons.
        ExpectError([&] { net.SetWeightValue(wl, 99, 99, 1.0); }, "Invalid weight layer", bad, set);
        ExpectError([&] { net.GetWeightLayer(wl); }, "Invalid weight layer", bad, "TNerix::GetWeightLayer");
        // 100 values are enough for the largest weight layer, so the refusal can only come from
        // the layer number.
        ExpectError([&] { net.SetWeightLayer(wl, std::vector<double>(100)); }, "Invalid weight layer", bad,
                    "TNerix::SetWeightLayer");
    }
    // Input 0 has conditions 0 to 2: (1, 0) is no link.
    ExpectError([&] { net.GetWeightValue(1, 1, 0); }, "Invalid weight number", bad, get);
    ExpectError([&] { net.SetWeightValue(1, 1, 0, 0.0); }, "Invalid weight number", bad, set);
    // The network has one output and three actions, so output 1 here and action 3 in the next call
    // both lie just past the end.
    ExpectError([&] { net.GetWeightValue(4, 2, 1); }, "Invalid weight number", bad, get);
    ExpectError([&] { net.SetWeightValue(4, 3, 0, 0.0); }, "Invalid weight number", bad, set);
    // Rule and action links out of range are refused rather than written anywhere.
    struct Pos {
        int wl, from, to;
    };
    // Each entry breaks one index only, either by one step past its end or by being negative, so
    // both bounds are tested on both sides of the link.
    for (const Pos p : {Pos{2, 6, 0}, Pos{2, 0, 5}, Pos{2, -1, 0}, Pos{3, 5, 0}, Pos{3, 0, 3}, Pos{3, 0, -2}}) {
        ExpectError([&] { net.GetWeightValue(p.wl, p.from, p.to); }, "Invalid weight number", bad, get);
        ExpectError([&] { net.SetWeightValue(p.wl, p.from, p.to, 1.0); }, "Invalid weight number", bad, set);
    }
    // Too few values for a weight layer.
    EXPECT_THROW(net.SetWeightLayer(2, std::vector<double>(29)), TException);
}

TEST(Nerix, WeightLayersRoundTripInTheirOrders) {
    TNerix net = Medium();
    SRand(3);
    net.Initialise(-1.0, 1.0);
    const std::vector<double> w2 = net.GetWeightLayer(2);
    EXPECT_EQ(w2[1], net.GetWeightValue(2, 0, 1));       // condition 0 -> rule 1
    // Index 2 * 5 + 3 = 13: the stride is the number of rules, the size of the receiving layer.
    EXPECT_EQ(w2[2 * 5 + 3], net.GetWeightValue(2, 2, 3));
    const std::vector<double> w3 = net.GetWeightLayer(3);
    EXPECT_EQ(w3[1], net.GetWeightValue(3, 0, 1));       // rule 0 -> action 1
    EXPECT_EQ(w3[4 * 3 + 2], net.GetWeightValue(3, 4, 2));

    std::vector<double> before(static_cast<size_t>(net.GetNumWeights(1)));
    net.GetWeights(before.data(), 1);
    // Writing back what was read must change nothing, in this weight layer or in the others. The
    // full vector of 54 weights is compared to show it.
    for (int wl = 1; wl <= 4; ++wl) net.SetWeightLayer(wl, net.GetWeightLayer(wl));
    std::vector<double> after(before.size());
    net.GetWeights(after.data(), 1);
    EXPECT_EQ(before, after);

    // Every weight layer set from a sequence reads back the same sequence.
    for (int wl = 1; wl <= 4; ++wl) {
        std::vector<double> seq(static_cast<size_t>(net.GetWeightLayerSize(wl)));
        // The value tells where it belongs: 213 is element 13 of weight layer 2. No layer has more
        // than 30 elements, so the ranges cannot overlap. The layers keep these values for the
        // vector check after the loop.
        for (size_t i = 0; i < seq.size(); ++i) seq[i] = wl * 100.0 + static_cast<double>(i);
        net.SetWeightLayer(wl, seq);
        EXPECT_EQ(net.GetWeightLayer(wl), seq) << wl;
    }
    // The network's weight vector: centres (1,2) first, the pruned pairs row by
    // row (to-neuron), the output centres last.
    net.GetWeights(after.data(), 1);
    // The blocks start at 0, 6, 36 and 51, after 6 centres, 30 rule links and 15 action links.
    // Inside the two middle blocks neighbouring entries differ in the from-neuron, unlike in
    // GetWeightLayer, so entry 7 is element 5 of its weight layer.
    EXPECT_EQ(after[0], 100.0);
    EXPECT_EQ(after[6], 200.0);      // (c0, r0)
    EXPECT_EQ(after[7], 200.0 + 5);  // (c1, r0): element 1 * 5 + 0 of weight layer 2
    EXPECT_EQ(after[36], 300.0);     // (r0, a0)
    EXPECT_EQ(after[37], 303.0);     // (r1, a0)
    EXPECT_EQ(after[51], 400.0);
}

TEST(Nerix, CopyRecallsAlikeAndIsIndependent) {
    TNerix net = Medium();
    SRand(5);
    net.Initialise(-1.0, 1.0);
    // Centres away from their defaults: a copy that merely rebuilt the shape would recall
    // differently.
    net.SetWeightValue(4, 1, 0, 0.4);
    net.SetWeightValue(1, 0, 1, 0.3);
    net.GetConnections(1, 2).FreezeWeight(1, 4);
    net.GetConnections(2, 3).FreezeWeight(2, 2);
    TNerix copy(net);
    // Starts as a complete network with weights of its own, so the assignment has to replace
    // existing contents and not just fill an empty object.
    TNerix assigned = Medium();
    assigned = net;
    for (TNerix* other : {&copy, &assigned}) {
        for (double x : {0.0, 0.2, 0.45, 0.9}) {
            const double in[] = {x, 1.0 - x};
            double a = 0, b = 0;
            net.Recall(in, &a);
            other->Recall(in, &b);
            EXPECT_EQ(a, b);
        }
        // Trainable flags of the centre links (and of the rule links) are kept.
        EXPECT_FALSE(other->GetConnections(1, 2).IsTrainable(1, 4));
        EXPECT_EQ(other->GetConnections(2, 3).GetFlags(2, 2), FMaskExists);
        // Both sides should give 52, the 54 links less the two frozen above.
        EXPECT_EQ(other->GetNumWeights(0), net.GetNumWeights(0));
        EXPECT_NO_THROW(other->CheckStructure("", "x"));
    }
    // One rule weight and one centre are changed, since the two kinds are stored differently and
    // each must be separate from the original's.
    copy.SetWeightValue(2, 0, 0, 9.0);
    copy.SetWeightValue(1, 0, 0, 0.1);
    EXPECT_NE(net.GetWeightValue(2, 0, 0), 9.0);
    EXPECT_EQ(net.GetWeightValue(1, 0, 0), 0.0);
}

TEST(Nerix, RecallOverADataSet) {
    TNerix net = Tiny();
    // The inputs include -1.0 and 2.0, beyond the outer centres, where the shoulders apply.
    auto data = Rows({0.0, 0.25, 0.5, 0.75, 1.0, -1.0, 2.0, 0.1, 0.6, 0.9}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7,
                                                                               0.8, 0.9, 1.0});
    data->StepCursor();
    data->StepCursor();  // the cursor in the middle changes nothing
    auto result = net.RecallOutputOnly(data.get());
    ASSERT_EQ(result->Capacity(), 10);
    EXPECT_EQ(result->RowsHeld(), 10);
    EXPECT_EQ(result->InputCount(), 0);
    EXPECT_EQ(result->OutputCount(), 1);
    double sum = 0.0;
    for (int r = 0; r < 10; ++r) {
        const double x = data->GetInputDatum(r, 0);
        double out = 0.0;
        net.Recall(&x, &out);
        EXPECT_EQ(result->GetOutputDatum(r, 0), out) << r;
        const double d = data->GetOutputDatum(r, 0) - out;
        sum += d * d;
    }
    double error = -1.0;
    // The error is both returned and stored in the argument. It is the root of the mean squared
    // difference over the ten rows, as the next check computes it.
    EXPECT_EQ(net.RecallOutputOnly(data.get(), error), error);
    EXPECT_NEAR(error, std::sqrt(sum / 10.0), 1e-15);

    // A set that has wrapped is read oldest first.
    auto ring = Rows({0.0, 0.25, 0.5});
    const double x = 0.75, zero = 0.0;
    // The set holds three rows, so this fourth one replaces 0.0. Result row 0 must then belong to
    // 0.25, not to the newest row.
    ring->AddRow(&x, &zero, nullptr);  // 0.25, 0.5, 0.75 remain
    auto wrapped = net.RecallOutputOnly(ring.get());
    double expected = 0.0;
    const double first = 0.25;
    net.Recall(&first, &expected);
    EXPECT_EQ(wrapped->GetOutputDatum(0, 0), expected);
}

TEST(Nerix, RecallRefusesDataThatDoesNotFit) {
    TNerix net = Tiny();
    double error = 0.0;
    const std::string where = "TNerix::RecallOutputOnly";
    ExpectError([&] { net.RecallOutputOnly(nullptr); }, "Null data pointer", "Null Pointer Parameter", where);
    ExpectError([&] { net.RecallOutputOnly(nullptr, error); }, "Null data pointer", "Null Pointer Parameter",
                where);
    // Has room for five rows but holds none, so the number of rows held matters and not the
    // capacity.
    Data empty(5, 1, 1, false);
    EXPECT_THROW(net.RecallOutputOnly(&empty), TException);
    EXPECT_THROW(net.RecallOutputOnly(&empty, error), TException);
    auto wide = Rows({0.1, 0.2}, {}, 2, 1);
    EXPECT_THROW(net.RecallOutputOnly(wide.get()), TException);
    // Two output columns against the network's one. Plain recall accepts this, while the overload
    // that computes an error needs the widths to match.
    auto noTargets = Rows({0.1, 0.2}, {}, 1, 2);
    EXPECT_NO_THROW(net.RecallOutputOnly(noTargets.get()));  // outputs are not read
    const int cursor = noTargets->Cursor();
    EXPECT_THROW(net.RecallOutputOnly(noTargets.get(), error), TException);
    EXPECT_EQ(cursor, noTargets->Cursor());  // refused before anything changed
    // Still the starting value after all the refused calls above: a refusal leaves the caller's
    // variable alone.
    EXPECT_EQ(error, 0.0);
    // A selection of the right width fits.
    auto selected = Rows({0.25, 0.5}, {}, 3, 1);
    const int32_t col[] = {1};
    // Three columns are too wide for one input, but the selection narrows them to one. Rows
    // repeats a row's value in each column, so row 1 supplies 0.5.
    selected->SetInputSelection(col);
    auto result = net.RecallOutputOnly(selected.get());
    double expected = 0.0;
    const double x = 0.5;
    net.Recall(&x, &expected);
    EXPECT_EQ(result->GetOutputDatum(1, 0), expected);
}

TEST(Nerix, StructureCheckForNetworksReadFromFiles) {
    // A default network has its six layer slots but nothing in them, which is the state a reader
    // starts from.
    TNerix empty;
    EXPECT_EQ(empty.GetNumLayers(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(empty.HasLayer(i));
    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to) EXPECT_FALSE(empty.GetConnections(from, to).IsConnected());
    ExpectError([&] { empty.CheckStructure("", "NetworkFiler::LoadNetwork"); }, "Nerix layer 0 is missing", "",
                "NetworkFiler::LoadNetwork");
    // Built the way the reader builds it: layers, MF tables, then Connect.
    TNerix net;
    net.SetLayer(0, std::make_unique<TSimpleLayer>(&net, 0, 0));
    net.SetLayer(1, std::make_unique<TSimpleInputLayer>(&net, 1, 1));
    auto cond = std::make_unique<TConditionLayer>(&net, 2, 2);
    // The MF tables decide which input feeds which condition, so they have to be set before
    // Connect builds the links from them.
    cond->SetMFs(1, std::vector<int>{2});
    net.SetLayer(2, std::move(cond));
    net.SetLayer(3, std::make_unique<TSimpleLayer>(&net, 3, 2));
    net.SetLayer(4, std::make_unique<TSimpleLayer>(&net, 4, 2));
    auto out = std::make_unique<TNerixOutputLayer>(&net, 5, 1);
    out->SetMFs(2, std::vector<int>{2});
    net.SetLayer(5, std::move(out));
    EXPECT_THROW(net.CheckStructure("", "w"), TException);  // no connections yet
    for (int l = 1; l <= 4; ++l) net.Connect(l, l + 1);
    EXPECT_STREQ(net.GetConnections(1, 2).GetConnectionsNType(), "ToConditionConnections");
    EXPECT_STREQ(net.GetConnections(4, 5).GetConnectionsNType(), "ToOutputConnections");
    EXPECT_NO_THROW(net.CheckStructure("", "w"));
    // Connect keeps an existing connection.
    net.SetWeightValue(1, 0, 1, 0.7);
    net.Connect(1, 2);
    EXPECT_EQ(net.GetWeightValue(1, 0, 1), 0.7);
    // A pair outside the fixed shape, a missing pair, a wrong layer kind.
    net.Connect(1, 3);
    ExpectError([&] { net.CheckStructure("", "w"); }, "A Nerix network has no connection 1 -> 3 (Pruneable)", "",
                "w");
    net.Disconnect(1, 3);
    net.Disconnect(3, 4);
    EXPECT_THROW(net.CheckStructure("", "w"), TException);
    net.Connect(3, 4);
    // Has the same two neurons as the layer it replaces, so the neuron count gives no reason for
    // refusal.
    net.SetLayer(3, std::make_unique<TGainLayer>(&net, 3, 2, 1.0));
    EXPECT_THROW(net.CheckStructure("", "w"), TException);
    // The accessors refuse a network without its fuzzy parts rather than crash.
    EXPECT_THROW(empty.GetStructure(), TException);
    EXPECT_THROW(empty.GetWeightLayer(1), TException);
    EXPECT_THROW(empty.Initialise(0.0, 0.0), TException);
}

TEST(Nerix, OutputsOutsideUnitRangeAreKeptInRecall) {
    TNerix net = Tiny();
    net.SetWeightValue(4, 1, 0, 3.0);
    // Action 0 receives -20 and action 1 receives +20 times the sum of the rule activations, about
    // 1.3 here. Action 0 is then practically 0 and the output lands next to the centre 3.0.
    net.SetWeightLayer(3, std::vector<double>{-20.0, 20.0, -20.0, 20.0});  // action 1 dominates
    const double x = 0.5;
    double out = 0.0;
    ::testing::internal::CaptureStdout();
    net.Recall(&x, &out);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_GT(out, 2.9);
    // The recalled value is passed on unclamped and printed exactly once, with six significant
    // digits and a newline.
    EXPECT_EQ(printed, FormatG(out, 6) + "\n");
}

TEST(Nerix, DefaultCentresAreEvenlySpread) {
    // The MF counts are uneven and in opposite order for inputs and outputs, so the expected lists
    // show the centres starting again at 0.0 for each input or output.
    const std::vector<int> in{4, 2}, out{2, 4};
    TNerix net(2, in, 3, out, 2);
    // Fills every centre with a value that is no default, so any centre Initialise left out would
    // stand out as 7.0.
    net.SetWeightLayer(1, std::vector<double>(6, 7.0));
    net.SetWeightLayer(4, std::vector<double>(6, 7.0));
    net.Initialise(0.0, 0.0);
    // Centre k of n lies at k / (n - 1), so four MFs are a third apart and two MFs sit at the
    // ends.
    const std::vector<double> four{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    EXPECT_EQ(net.GetWeightLayer(1), (std::vector<double>{four[0], four[1], four[2], four[3], 0.0, 1.0}));
    EXPECT_EQ(net.GetWeightLayer(4), (std::vector<double>{0.0, 1.0, four[0], four[1], four[2], four[3]}));
}
