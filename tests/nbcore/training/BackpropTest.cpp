// Back-propagation of MLP networks: one epoch pinned by hand, the update
// rules, the trainer's loops against the rules taken literally, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/NetTestUtil.h"
#include "nbcore/training/TTrainModule.h"
#include "nbcore/training/TrainTestUtil.h"

namespace nimbrel {
namespace {

using testing::AllWeights;
using testing::MakeData;
using testing::Params;
using testing::W;

// 2-2-1 with bias: layer 0 bias, 1 input, 2 hidden, 3 output.
std::shared_ptr<TMLPNetwork> TinyMLP() {
    // The count 3 covers the input, hidden and output layers; the bias is an extra layer numbered
    // 0. The arguments of W read source layer, source neuron, target layer, target neuron, so
    // hidden neuron 0 gets 0.1 x0 - 0.2 x1 + 0.05.
    auto net = std::make_shared<TMLPNetwork>(3, std::vector<int>{2, 2, 1}, true);
    W(*net, 1, 0, 2, 0) = 0.1;
    W(*net, 1, 1, 2, 0) = -0.2;
    W(*net, 0, 0, 2, 0) = 0.05;
    W(*net, 1, 0, 2, 1) = 0.3;
    W(*net, 1, 1, 2, 1) = 0.4;
    W(*net, 0, 0, 2, 1) = -0.1;
    W(*net, 2, 0, 3, 0) = 0.5;
    W(*net, 2, 1, 3, 0) = -0.6;
    W(*net, 0, 0, 3, 0) = 0.2;
    return net;
}

// Rows (1, 0) -> 1 and (0, 1) -> 0, rate 0.5, momentum 0.9, pattern mode.
// Pattern 1: hidden nets 0.15 and 0.2 give h = (0.537430, 0.549834); the
// output net 0.2 + 0.5 h0 - 0.6 h1 = 0.138815 gives y1 = 0.534648; its error
// term (y - t) y (1 - y) = -0.115797; each weight moves by -0.5 x delta.
// Pattern 2 starts from those weights and adds 0.9 times the first changes.
// Error: sqrt(((1 - y1)^2 + (0 - y2)^2) / 1 / 2) with y2 = 0.544713.
TEST(Backprop, OneEpochOfTheTinyMLPInPatternMode) {
    auto net = TinyMLP();
    // Each row holds the inputs first and the targets after them; the leading 2 and 1 are the
    // widths of those two parts.
    auto data = MakeData(2, 1, {{1.0, 0.0, 1.0}, {0.0, 1.0, 0.0}});
    TBackpropModule trainer(net);
    TKQstructure p = Params(0.5, 0.9);
    const double error = trainer.TrainEpoch(*data, p);
    EXPECT_NEAR(error, 0.5065888169491807, 1e-13);
    // Pattern 2 has x0 = 0, so its own gradient on this link is zero and only momentum acts: the
    // first change is 0.007196, and 0.1 + 0.007196 + 0.9 x 0.007196 = 0.113672.
    EXPECT_NEAR(W(*net, 1, 0, 2, 0), 0.11367174981944943, 1e-13);
    // The opposite case: x1 = 0 in pattern 1 leaves no previous change, so this weight moves by
    // the plain step of pattern 2 alone.
    EXPECT_NEAR(W(*net, 1, 1, 2, 0), -0.20892286111989067, 1e-13);
    EXPECT_NEAR(W(*net, 0, 0, 2, 0), 0.054748888699558795, 1e-13);
    EXPECT_NEAR(W(*net, 1, 0, 2, 1), 0.2836653346117019, 1e-13);
    EXPECT_NEAR(W(*net, 1, 1, 2, 1), 0.4093933812418428, 1e-13);
    EXPECT_NEAR(W(*net, 0, 0, 2, 1), -0.10694128414645526, 1e-13);
    EXPECT_NEAR(W(*net, 2, 0, 3, 0), 0.527747143772792, 1e-13);
    EXPECT_NEAR(W(*net, 2, 1, 3, 0), -0.5781819882709514, 1e-13);
    // The bias feeds 1, so the gradient is the error term itself. Pattern 1 adds 0.057890; pattern
    // 2 has the term 0.544713^2 x 0.455287 = 0.135089 and adds 0.9 x 0.057890 - 0.067545 =
    // -0.015444, which gives 0.242446.
    EXPECT_NEAR(W(*net, 0, 0, 3, 0), 0.2424457904823053, 1e-13);
}

// Batch mode: both patterns see the starting weights and one update applies
// the summed gradient: for the output bias, -0.5 (delta1 + delta2).
TEST(Backprop, BatchModeUpdatesOncePerEpoch) {
    auto net = TinyMLP();
    auto data = MakeData(2, 1, {{1.0, 0.0, 1.0}, {0.0, 1.0, 0.0}});
    const auto sig = [](double x) { return 1.0 / (1.0 + std::exp(-x)); };
    double deltaSum = 0.0;
    // These tuples repeat the rows of the data set above and must change together with them.
    for (const auto& [x0, x1, t] : {std::tuple{1.0, 0.0, 1.0}, std::tuple{0.0, 1.0, 0.0}}) {
        const double h0 = sig(0.05 + (0.1 * x0 - 0.2 * x1));
        const double h1 = sig(-0.1 + (0.3 * x0 + 0.4 * x1));
        const double y = sig(0.2 + (0.5 * h0 - 0.6 * h1));
        // No input factor is needed, because only the output bias is checked and its source value
        // is 1. The weights in the two lines of hidden nets are the constants of TinyMLP.
        deltaSum += (y - t) * y * (1.0 - y);
    }
    TBackpropModule trainer(net);
    TKQstructure p = Params(0.5, 0.9);
    p.SetString("BATCH", "True");
    trainer.TrainEpoch(*data, p);
    // Momentum 0.9 leaves no trace here: the single update of the epoch has no earlier change to
    // carry. The two terms, -0.115779 and 0.130166, sum to 0.014387, so the bias ends near 0.1928.
    EXPECT_NEAR(W(*net, 0, 0, 3, 0), 0.2 - 0.5 * deltaSum, 1e-15);
}

// One sigmoid output y = sigmoid(0.5) for x = 1, t = 1, rate 1: the output
// error term is y - t under cross-entropy and (y - t) y (1 - y) under
// mean-squared error.
TEST(Backprop, CrossEntropyOutputTermHasNoDerivativeFactor) {
    const double y = 1.0 / (1.0 + std::exp(-0.5));
    // Both the key and the values appear in different letter cases across these tests, and each
    // spelling used has to select its function.
    for (const char* fn : {"CROSSENTROPY", "MeanSquaredError"}) {
        auto net = std::make_shared<TMLPNetwork>(2, std::vector<int>{1, 1}, false);
        W(*net, 1, 0, 2, 0) = 0.5;
        auto data = MakeData(1, 1, {{1.0, 1.0}});
        TBackpropModule trainer(net);
        TKQstructure p = Params(1.0, 0.0);
        p.SetString("ErrorFunction", fn);
        const double error = trainer.TrainEpoch(*data, p);
        if (std::string(fn) == "CROSSENTROPY") {
            // With y = 0.622459 the step is 0.377541 and the weight becomes 0.877541.
            EXPECT_NEAR(W(*net, 1, 0, 2, 0), 0.5 - (y - 1.0), 1e-15);
            EXPECT_NEAR(error, -std::log(y), 1e-15);
        } else {
            // The extra factor y (1 - y) = 0.235004 shrinks the same step to 0.088724, so the
            // weight becomes 0.588724.
            EXPECT_NEAR(W(*net, 1, 0, 2, 0), 0.5 - (y - 1.0) * y * (1.0 - y), 1e-15);
            // With one pattern and one output, the root of the mean squared error is just the
            // distance to the target, 1 - y.
            EXPECT_NEAR(error, 1.0 - y, 1e-15);
        }
    }
}

// rate 0.1, momentum 0.5, the same gradient g twice: changes -0.1 g, then -0.15 g.
TEST(Backprop, MomentumCarriesThePreviousChange) {
    auto net = std::make_shared<TMLPNetwork>(2, std::vector<int>{1, 1}, false);
    W(*net, 1, 0, 2, 0) = 1.0;
    TBackpropModule trainer(net);
    // The update step is called directly instead of through TrainEpoch, so the test constructs the
    // run object itself; it lives until the end of the test.
    TTrainModule::TRun run(trainer, ERROR_MEANSQUARED, "test");
    trainer.ClearGradients();
    // The gradient is written by hand and not cleared between the calls below, so each of the
    // three updates works on the same 2.0.
    W(trainer.Gradients(), 1, 0, 2, 0) = 2.0;
    trainer.UpdateWeights(0.1, 0.5);
    EXPECT_NEAR(W(*net, 1, 0, 2, 0), 1.0 - 0.2, 1e-15);
    trainer.UpdateWeights(0.1, 0.5);
    // The second change is -0.1 x 2 + 0.5 x (-0.2) = -0.3, which takes the weight from 0.8 to 0.5.
    EXPECT_NEAR(W(*net, 1, 0, 2, 0), 1.0 - 0.2 - 0.3, 1e-15);
    // Momentum exactly 0.0: the plain step, the previous change left alone.
    trainer.UpdateWeights(0.1, 0.0);
    EXPECT_NEAR(W(*net, 1, 0, 2, 0), 1.0 - 0.5 - 0.2, 1e-15);
    // The stored change is still the -0.3 of the second call, not the -0.2 just applied, so a
    // later call with momentum would build on the older value.
    EXPECT_NEAR(W(trainer.PreviousChanges(), 1, 0, 2, 0), -0.3, 1e-15);
}

// Penalty gradients of k = 2 patterns of n = 4 at scale r = 0.5 on the
// weights 0.5, -1.0 and 0.0 of a 3-1 network, one of them frozen.
TEST(Backprop, PenaltyGradientsPerWeight) {
    auto net = std::make_shared<TMLPNetwork>(2, std::vector<int>{4, 1}, false);
    W(*net, 1, 0, 2, 0) = 0.5;
    W(*net, 1, 1, 2, 0) = -1.0;
    W(*net, 1, 2, 2, 0) = 0.0;
    W(*net, 1, 3, 2, 0) = 3.0;
    // The frozen weight is 3.0 rather than zero, so a penalty applied to it by mistake would show
    // up as a non-zero gradient.
    net->GetConnections(1, 2).FreezeWeight(3, 0);
    TBackpropModule trainer(net);
    TTrainModule::TRun run(trainer, ERROR_MEANSQUARED, "test");
    auto gradient = [&](int from) { return W(trainer.Gradients(), 1, from, 2, 0); };

    // QUADPENALTY, EPSILON1 1, EPSILON2 0.5, BETA 2: a = 2 * 1 * 0.5 / 4 = 0.25,
    // b = 2 * 0.5 * 0.5 / 4 = 0.125; g = 2 w (a beta / (beta w^2 + 1)^2 + b).
    TPenalty quad;
    quad.kind = TPenalty::Quad;
    quad.epsilon1 = 1.0;
    quad.epsilon2 = 0.5;
    quad.beta = 2.0;
    // Clearing first means that the values read back are the penalty alone, with no error gradient
    // and nothing left from an earlier case.
    trainer.ClearGradients();
    trainer.CalcPenalty(quad, 2, 4, 0.5);
    // For w = 0.5 the factor 2 w is 1 and the denominator is (2 x 0.25 + 1)^2 = 2.25, so g =
    // 0.347222. For w = -1.0 it is (2 + 1)^2 = 9, so g = -0.361111. The factor w makes the
    // gradient of a zero weight exactly zero.
    EXPECT_NEAR(gradient(0), 1.0 * (0.5 / 2.25 + 0.125), 1e-15);
    EXPECT_NEAR(gradient(1), -2.0 * (0.5 / 9.0 + 0.125), 1e-15);
    EXPECT_EQ(gradient(2), 0.0);
    EXPECT_EQ(gradient(3), 0.0);  // frozen

    // LWF, FORGETTINGRATE 0.01 at scale 0.5: g = sign(w) 0.01 (0.01 / 0.5).
    TPenalty lwf;
    lwf.kind = TPenalty::LWF;
    lwf.forgetting = 0.01;
    lwf.rate = 0.5;
    trainer.ClearGradients();
    trainer.CalcPenalty(lwf, 1, 4, 0.5);
    // Only the sign of the weight counts: 0.5 and -1.0 get gradients of equal size, and a zero
    // weight gets none. The tolerance is far tighter than elsewhere because the values themselves
    // are only 2e-4.
    EXPECT_NEAR(gradient(0), 0.0002, 1e-18);
    EXPECT_NEAR(gradient(1), -0.0002, 1e-18);
    EXPECT_EQ(gradient(2), 0.0);
    EXPECT_EQ(gradient(3), 0.0);
    // A scale of zero must raise an exception for this penalty instead of producing a gradient.
    EXPECT_THROW(trainer.CalcPenalty(lwf, 1, 4, 0.0), TException);
}

// Train takes the epoch limit by reference and writes to it. The three blocks cover a run that
// uses up its limit, one that stops at the threshold, and one with a limit of zero.
TEST(Backprop, TrainStopsBelowTheThresholdOnly) {
    auto data = MakeData(2, 1, {{1.0, 0.0, 1.0}, {0.0, 1.0, 0.0}});
    {
        auto net = TinyMLP();
        TBackpropModule trainer(net);
        TKQstructure p = Params(0.5, 0.0);  // THRESHOLD absent: 0.0, never reached
        int epochs = 4;
        trainer.Train(*data, p, epochs);
        EXPECT_EQ(epochs, 4);
    }
    {
        auto net = TinyMLP();
        TBackpropModule trainer(net);
        TKQstructure p = Params(0.5, 0.0);
        // Sigmoid outputs and targets within 0 to 1 keep this error at or below 1, so a threshold
        // of 10 is met by the first epoch whatever the weights are.
        p.SetDouble("THRESHOLD", 10.0);
        int epochs = 4;
        const double error = trainer.Train(*data, p, epochs);
        EXPECT_EQ(epochs, 0);  // the index of the first epoch, which is below
        // The pinned value comes from the epoch with momentum 0.9. Without momentum pattern 2 sees
        // slightly different weights, hence the wide tolerance.
        EXPECT_NEAR(error, 0.5065888169491807, 0.01);
    }
    {
        auto net = TinyMLP();
        TBackpropModule trainer(net);
        TKQstructure p = Params(0.5, 0.0);
        int epochs = 0;
        // With no epoch to run the error is reported as 0.0. The count is 0 as in the block above,
        // where it meant a stop at the first epoch, so only the returned error differs.
        EXPECT_EQ(trainer.Train(*data, p, epochs), 0.0);
        EXPECT_EQ(epochs, 0);
    }
}

TEST(Backprop, RecordWithoutRateChangesNoWeightButReportsTheError) {
    auto net = TinyMLP();
    const std::vector<double> before = AllWeights(*net);
    auto data = MakeData(2, 1, {{1.0, 0.0, 1.0}, {0.0, 1.0, 0.0}});
    TBackpropModule trainer(net);
    TKQstructure p("Params");
    // Both patterns see the starting weights: y1 = 0.534648, y2 = 0.559082.
    EXPECT_NEAR(trainer.TrainEpoch(*data, p), 0.4942985859144312, 1e-13);
    // The comparison is exact: with no rate in the record the weights must keep their bits, not
    // merely stay close.
    EXPECT_EQ(AllWeights(*net), before);
    // The record was empty before the call, so this entry was written by TrainEpoch: the caller's
    // record is filled in with the default.
    EXPECT_EQ(p.Find("WEIGHTPENALTY")->Head(), "NONE");
}

// A frozen link keeps its weight and passes no error: the hidden neuron
// behind it has no other path to the output, so its weights stay as well.
TEST(Backprop, FrozenAndRemovedLinksKeepTheirWeights) {
    for (bool remove : {false, true}) {
        auto net = std::make_shared<TMLPNetwork>(3, std::vector<int>{1, 2, 1}, false);
        W(*net, 1, 0, 2, 0) = 0.3;
        W(*net, 1, 0, 2, 1) = -0.4;
        W(*net, 2, 0, 3, 0) = 0.7;
        W(*net, 2, 1, 3, 0) = 0.2;
        if (remove)
            net->GetConnections(2, 3).RemoveWeight(0, 0);
        else
            net->GetConnections(2, 3).FreezeWeight(0, 0);
        // Read after the link is removed or frozen, so the check does not depend on what
        // RemoveWeight does to the stored value.
        const double frozen = W(*net, 2, 0, 3, 0);
        auto data = MakeData(1, 1, {{0.2, 0.9}, {0.8, 0.1}});
        TBackpropModule trainer(net);
        TKQstructure p = Params(0.5, 0.5);
        int epochs = 3;
        trainer.Train(*data, p, epochs);
        EXPECT_EQ(W(*net, 2, 0, 3, 0), frozen);
        EXPECT_EQ(W(*net, 1, 0, 2, 0), 0.3);
        // The path through hidden neuron 1 is still open, and its weights must move; otherwise the
        // equalities above would also hold for a trainer that does nothing.
        EXPECT_NE(W(*net, 1, 0, 2, 1), -0.4);
        EXPECT_NE(W(*net, 2, 1, 3, 0), 0.2);
    }
}

// ---- the trainer's loops against the rules taken literally

struct Config {
    // The tables below fill these fields by position. A field inserted in the middle would shift
    // the values of every row, while one added at the end is zero or false in rows that omit it.
    const char* name;
    std::vector<int> sizes;
    bool bias;
    bool batch;
    double momentum;
    const char* errorFunction;  // null: absent
    const char* penalty;        // null, "QUAD" or "LWF"
    TActivationFn hidden;       // null: sigmoid
    TActivationFn output;
    double gain;
    bool masks;  // remove one link and freeze another
};

std::shared_ptr<TMLPNetwork> MakeNet(const Config& c) {
    auto net = std::make_shared<TMLPNetwork>(static_cast<int>(c.sizes.size()), c.sizes, c.bias);
    // The fixed seed makes the starting weights depend on the configuration alone, so a failure
    // can be repeated.
    SRand(5);
    net->RandomizeWeights(-1.0, 1.0);
    const int last = net->GetOutputLayer();
    // Layer 1 is the input even without a bias, so the layers with an activation to choose start
    // at 2. The cast below is unchecked and relies on those layers being TGainLayer objects.
    for (int l = 2; l <= last; ++l) {
        auto& layer = static_cast<TGainLayer&>(net->GetLayer(l));
        if (l < last && c.hidden) layer.SetActivation(c.hidden);
        if (l == last && c.output) layer.SetActivation(c.output);
        layer.SetGain(c.gain);
    }
    if (c.masks) {
        // These indices need at least two inputs, three neurons in layer 2 and a network without a
        // second hidden layer for layer 3 to be the output; the 3-9-2 configurations that set
        // masks satisfy this.
        net->GetConnections(1, 2).RemoveWeight(1, 0);
        net->GetConnections(1, 2).FreezeWeight(0, 1);
        net->GetConnections(2, 3).FreezeWeight(2, 0);
    }
    return net;
}

TKQstructure MakeParams(const Config& c) {
    TKQstructure p = Params(0.3, c.momentum);
    if (c.batch) p.SetString("BATCH", "TRUE");
    if (c.errorFunction) p.SetString("ERRORFUNCTION", c.errorFunction);
    // Any name other than QUAD that is not null falls through to the LWF branch.
    if (c.penalty && std::string(c.penalty) == "QUAD") {
        auto q = std::make_unique<TKQstructure>("QUADPENALTY");
        q->SetDouble("EPSILON1", 0.01);
        q->SetDouble("EPSILON2", 0.002);
        q->SetDouble("BETA", 2.0);
        p.SetStructure("WEIGHTPENALTY", std::move(q));
    } else if (c.penalty) {
        auto q = std::make_unique<TKQstructure>("LWF");
        q->SetDouble("FORGETTINGRATE", 0.01);
        // Kept equal to the rate passed to Params above, so the penalty and the update step work
        // with the same rate.
        q->SetDouble("LEARNINGRATE", 0.3);
        p.SetStructure("WEIGHTPENALTY", std::move(q));
    }
    return p;
}

std::shared_ptr<Data> RandomData(int rows, int inputs, int outputs) {
    auto data = std::make_shared<Data>(rows, inputs, outputs, false);
    std::vector<double> v(static_cast<size_t>(inputs + outputs));
    // Seeding again here makes the rows independent of how many random numbers the network's
    // weights used up.
    SRand(9);
    for (int r = 0; r < rows; ++r) {
        for (double& x : v) x = Rand() / 32767.0;
        data->AddRow(v.data(), v.data() + inputs, nullptr);
    }
    return data;
}

// Errors and weights are compared with EXPECT_EQ, not with a tolerance. Reordering a sum or
// merging operations in the trainer's loops can change the last bit and fail this test, even when
// the result is mathematically the same.
TEST(Backprop, LoopsGiveTheBitsOfTheRulesTakenLiterally) {
    const std::vector<Config> configs = {
        {"pattern momentum", {3, 9, 2}, true, false, 0.5, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"batch plain", {3, 9, 2}, true, true, 0.0, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"batch momentum", {4, 5, 3, 2}, true, true, 0.7, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"cross-entropy", {3, 6, 1}, true, false, 0.5, "CrossEntropy", nullptr, nullptr, nullptr, 1.0, false},
        {"quad penalty", {3, 9, 2}, true, false, 0.5, nullptr, "QUAD", nullptr, nullptr, 1.0, false},
        {"quad batch", {3, 9, 2}, true, true, 0.5, nullptr, "QUAD", nullptr, nullptr, 1.0, false},
        {"lwf penalty", {3, 9, 2}, true, false, 0.0, nullptr, "LWF", nullptr, nullptr, 1.0, false},
        {"tanh-gain and linear-gain", {3, 9, 2}, true, false, 0.5, nullptr, nullptr, ActTanhGain, ActLinearGain,
         0.7, false},
        {"sigmoid-gain and tanh", {3, 9, 2}, false, false, 0.5, nullptr, nullptr, ActSigmoidGain, ActTanh, 1.3,
         false},
        {"linear hidden", {3, 4, 2}, true, false, 0.5, nullptr, nullptr, ActLinear, nullptr, 1.0, false},
        {"frozen and removed links", {3, 9, 2}, true, false, 0.5, nullptr, "QUAD", nullptr, nullptr, 1.0, true},
        {"masks in batch", {3, 9, 2}, true, true, 0.5, nullptr, "LWF", nullptr, nullptr, 1.0, true},
    };
    for (const Config& c : configs) {
        auto net = MakeNet(c);
        // Cloned after the masks are set and before any training, so both trainers start from the
        // same state.
        auto copy = std::shared_ptr<TBasicNetwork>(net->Clone());
        auto data = RandomData(13, c.sizes.front(), c.sizes.back());
        TBackpropModule trainer(net);
        testing::ReferenceTrainer reference(*copy);
        for (int epoch = 0; epoch < 3; ++epoch) {
            // Each trainer gets a fresh record in every epoch, because TrainEpoch writes defaults
            // into the one it is given.
            TKQstructure p1 = MakeParams(c);
            TKQstructure p2 = MakeParams(c);
            const double e1 = trainer.TrainEpoch(*data, p1);
            const double e2 = reference.Epoch(*data, p2);
            EXPECT_EQ(e1, e2) << c.name << " epoch " << epoch;
        }
        EXPECT_EQ(AllWeights(*net), AllWeights(*copy)) << c.name;
    }
}

// What an epoch leaves besides the weights: the last gradients (the last
// pattern's in pattern mode, the sum in batch mode), the previous changes
// and the network's values of the last pattern.
TEST(Backprop, LoopsLeaveTheGradientsChangesAndValuesOfTheRules) {
    const std::vector<Config> configs = {
        {"pattern momentum", {10, 16, 1}, true, false, 0.5, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"pattern plain", {5, 12, 7, 2}, true, false, 0.0, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"pattern tanh", {3, 6, 3}, false, false, 0.5, nullptr, nullptr, ActTanh, ActLinear, 1.0, false},
        {"batch momentum", {10, 16, 1}, true, true, 0.5, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"batch cross-entropy", {4, 9, 2}, true, true, 0.5, "CrossEntropy", nullptr, nullptr, nullptr, 1.0, false},
        // Widths whose rows are padded in the kernels' layout, with tails.
        {"pattern padded widths", {3, 64, 32, 1}, true, false, 0.5, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"pattern padded, plain", {2, 37, 96, 3}, true, false, 0.0, nullptr, nullptr, nullptr, nullptr, 1.0, false},
        {"batch padded widths", {5, 128, 2}, true, true, 0.5, nullptr, nullptr, nullptr, nullptr, 1.0, false},
    };
    // Joins the values of all layers, the bias layer 0 included, into one vector in layer order,
    // so a single comparison covers the whole network.
    auto values = [](TBasicNetwork& net) {
        std::vector<double> v;
        for (int l = 0; l < net.GetNumLayers(); ++l)
            v.insert(v.end(), net.GetLayer(l).Values(), net.GetLayer(l).Values() + net.GetLayer(l).Count());
        return v;
    };
    // Networks, data and trainers are built inside the callback, so nothing trained under one copy
    // carries over to the next; the copy's name appears in the failure messages.
    testing::ForEachWideCopy([&](const char* copyName) {
        for (const Config& c : configs) {
            auto net = MakeNet(c);
            auto copy = std::shared_ptr<TBasicNetwork>(net->Clone());
            auto data = RandomData(11, c.sizes.front(), c.sizes.back());
            TBackpropModule trainer(net);
            testing::ReferenceTrainer reference(*copy);
            // Two epochs are the least that exercise momentum in batch mode, where the first
            // update has no previous change.
            for (int epoch = 0; epoch < 2; ++epoch) {
                TKQstructure p1 = MakeParams(c), p2 = MakeParams(c);
                EXPECT_EQ(trainer.TrainEpoch(*data, p1), reference.Epoch(*data, p2)) << c.name << ", " << copyName;
            }
            EXPECT_EQ(AllWeights(*net), AllWeights(*copy)) << c.name << ", " << copyName;
            EXPECT_EQ(AllWeights(trainer.Gradients()), AllWeights(reference.Gradients())) << c.name << ", " << copyName;
            EXPECT_EQ(AllWeights(trainer.PreviousChanges()), AllWeights(reference.PreviousChanges()))
                << c.name << ", " << copyName;
            EXPECT_EQ(values(*net), values(*copy)) << c.name << ", " << copyName;
        }
    });
}

// Dense pairs and a link that skips a layer: the output gathers from the
// input layer too, and the hidden errors come from the output alone.
TEST(Backprop, DenseNetworkWithASkipConnection) {
    auto make = [] {
        // Here the bias is spelt out as an ordinary first layer of one neuron, which becomes a
        // bias only through the ActBias activation set next.
        auto net = std::make_shared<TConnectedNetwork>(4, std::vector<int>{1, 3, 5, 2});
        net->GetLayer(0).SetActivation(ActBias);
        net->GetLayer(2).SetActivation(ActTanh);
        net->GetLayer(3).SetActivation(ActSigmoid);
        // The pair 1 to 3 is the link that skips the hidden layer; 0 to 2 and 0 to 3 carry the
        // bias.
        for (auto [f, t] : {std::pair{0, 2}, {1, 2}, {0, 3}, {2, 3}, {1, 3}}) net->Connect(f, t);
        // Seeding inside the lambda gives both calls the same weights, so the two networks match
        // without being cloned.
        SRand(3);
        net->RandomizeWeights(-1.0, 1.0);
        return net;
    };
    auto net = make();
    auto copy = make();
    auto data = RandomData(7, 3, 2);
    TBackpropModule trainer(net);
    testing::ReferenceTrainer reference(*copy);
    for (int epoch = 0; epoch < 2; ++epoch) {
        TKQstructure p1 = Params(0.4, 0.6), p2 = Params(0.4, 0.6);
        EXPECT_EQ(trainer.TrainEpoch(*data, p1), reference.Epoch(*data, p2));
    }
    EXPECT_EQ(AllWeights(*net), AllWeights(*copy));
}

// ---- refusals, each before any weight changes

TEST(Backprop, RefusesDataThatDoesNotFit) {
    auto net = TinyMLP();
    const std::vector<double> before = AllWeights(*net);
    TBackpropModule trainer(net);
    // The widths fit the network and there is room for five rows, but none is added, so the
    // refusal can only come from the missing rows.
    auto empty = std::make_shared<Data>(5, 2, 1, false);
    auto wrongInputs = MakeData(3, 1, {{1.0, 0.0, 0.0, 1.0}});
    auto wrongOutputs = MakeData(2, 2, {{1.0, 0.0, 1.0, 0.0}});
    for (Data* d : {empty.get(), wrongInputs.get(), wrongOutputs.get()}) {
        TKQstructure p = Params(0.5, 0.5);
        EXPECT_THROW(trainer.TrainEpoch(*d, p), TException);
    }
    EXPECT_EQ(AllWeights(*net), before);
}

TEST(Backprop, RefusesBadRecordsBeforeAnyWeightChanges) {
    auto net = TinyMLP();
    const std::vector<double> before = AllWeights(*net);
    auto data = MakeData(2, 1, {{1.0, 0.0, 1.0}});
    TBackpropModule trainer(net);
    TKQstructure bad = Params(0.5, 0.5);
    bad.SetString("ERRORFUNCTION", "HUBER");
    EXPECT_THROW(trainer.TrainEpoch(*data, bad), TException);
    // The error function is valid in this record; what must be refused is forgetting combined with
    // a learning rate of zero.
    TKQstructure lwf = Params(0.0, 0.5);
    auto q = std::make_unique<TKQstructure>("LWF");
    q->SetDouble("FORGETTINGRATE", 0.1);
    q->SetDouble("LEARNINGRATE", 0.0);
    lwf.SetStructure("WEIGHTPENALTY", std::move(q));
    EXPECT_THROW(trainer.TrainEpoch(*data, lwf), TException);
    EXPECT_EQ(AllWeights(*net), before);
}

TEST(Backprop, DestroyedNetworkGivesAClearError) {
    auto net = TinyMLP();
    auto data = MakeData(2, 1, {{1.0, 0.0, 1.0}});
    TBackpropModule trainer(net);
    // This drops the only owner. The trainer does not keep the network alive, so GetNetwork
    // returns null from here on.
    net.reset();
    EXPECT_EQ(trainer.GetNetwork(), nullptr);
    TKQstructure p = Params(0.5, 0.5);
    // Caught by hand because the test also pins the message and the reported place, which
    // EXPECT_THROW would not show.
    try {
        trainer.TrainEpoch(*data, p);
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "The network of this trainer has been destroyed");
        EXPECT_EQ(e.where, "TBackpropModule::TrainEpoch");
    }
}

TEST(Backprop, RefusesNetworksItCannotTrain) {
    {
        auto net = TinyMLP();
        // Only one of the two hidden neurons is changed, so the layer has no single activation
        // function and the constructor must refuse it.
        net->GetLayer(2).GetNeuron(1).SetActivation(ActTanh);  // mixed functions
        EXPECT_THROW(TBackpropModule trainer(net), TException);
    }
    {
        auto net = TinyMLP();
        net->GetLayer(2).SetActivation(ActSaturatedLinear);  // no derivative
        EXPECT_THROW(TBackpropModule trainer(net), TException);
    }
    EXPECT_THROW(TBackpropModule trainer(nullptr), TException);
    {
        // Cross-entropy needs a sigmoid output: refused when used.
        auto net = TinyMLP();
        net->GetLayer(3).SetActivation(ActTanh);
        const std::vector<double> before = AllWeights(*net);
        // Construction succeeds, since a tanh output can be trained with the default error
        // function; the conflict arises only when the record asks for cross-entropy.
        TBackpropModule trainer(net);
        auto data = MakeData(2, 1, {{1.0, 0.0, 1.0}});
        TKQstructure p = Params(0.5, 0.5);
        p.SetString("ERRORFUNCTION", "CROSSENTROPY");
        EXPECT_THROW(trainer.TrainEpoch(*data, p), TException);
        EXPECT_EQ(AllWeights(*net), before);
    }
}

} // namespace
} // namespace nimbrel
