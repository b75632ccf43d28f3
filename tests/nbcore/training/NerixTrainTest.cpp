// Back-propagation and learning with forgetting of Nerix networks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/TNerixBP.h"
#include "nbcore/training/TNerixLWF.h"
#include "nbcore/training/TrainTestUtil.h"

namespace nimbrel {
namespace {

using testing::AllWeights;
using testing::MakeData;
using testing::Params;

// One input with 2 MFs (centres 0, 1), one rule, one output with 2 MFs
// (centres 0, 1); condition weights 0.5, -0.5, action weights 1, -1.
std::shared_ptr<TNerix> TinyNerix() {
    const int two[] = {2};
    auto net = std::make_shared<TNerix>(1, two, 1, two, 1);
    net->Initialise(0.0, 0.0);
    net->SetWeightValue(2, 0, 0, 0.5);
    net->SetWeightValue(2, 1, 0, -0.5);
    net->SetWeightValue(3, 0, 0, 1.0);
    net->SetWeightValue(3, 0, 1, -1.0);
    return net;
}

// x = 0.25 has memberships 0.75 and 0.25; the rule outputs
// r = sigmoid(0.25) = 0.562177, the actions sigmoid(+-r) = 0.636956 and
// 0.363044, the output their centre of gravity 0.363044. The target 0.75 has
// memberships 0.25 and 0.75 in the output MFs: the action error terms are
// (a - mu) a (1 - a) = +-0.089481, the rule's (1 - (-1)) 0.089481 r (1 - r)
// = 0.044049. Rate 0.5: action weights move by -0.5 r delta, condition
// weights by -0.5 mu 0.044049; the centres do not move.
TEST(NerixBP, OneEpochOfTheTinyNerix) {
    auto net = TinyNerix();
    auto data = MakeData(1, 1, {{0.25, 0.75}});
    TNerixBP trainer(net);
    TKQstructure p = Params(0.5, 0.0);
    EXPECT_NEAR(trainer.TrainEpoch(*data, p), 0.3869559908712561, 1e-13);
    EXPECT_NEAR(net->GetWeightValue(3, 0, 0), 0.9748479742822861, 1e-13);
    EXPECT_NEAR(net->GetWeightValue(3, 0, 1), -0.9748479742822861, 1e-13);
    EXPECT_NEAR(net->GetWeightValue(2, 0, 0), 0.48348177813569015, 1e-13);
    EXPECT_NEAR(net->GetWeightValue(2, 1, 0), -0.50550607395477, 1e-13);
    EXPECT_EQ(net->GetWeightLayer(1), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(net->GetWeightLayer(4), (std::vector<double>{0.0, 1.0}));
}

TEST(NerixBP, ActionTargetsAreTheTargetsMemberships) {
    const double c[] = {0.0, 0.5, 1.0};
    struct Case {
        double t;
        double mu[3];
    };
    for (const Case& k : {Case{0.75, {0.0, 0.5, 0.5}}, Case{0.5, {0.0, 1.0, 0.0}}, Case{-0.2, {1.0, 0.0, 0.0}},
                          Case{1.3, {0.0, 0.0, 1.0}}, Case{0.0, {1.0, 0.0, 0.0}}, Case{0.1, {0.8, 0.2, 0.0}}})
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ActionTarget(k.t, c, 3, j), k.mu[j], 1e-15) << k.t << " " << j;
    // Centres further apart than the double range reaches: the true memberships.
    const double p = std::ldexp(1.0, 1023);
    const double far[] = {-p, 0.0, p};
    for (const Case& k : {Case{p / 2, {0.0, 0.5, 0.5}}, Case{-p / 2, {0.5, 0.5, 0.0}}, Case{-p / 4, {0.25, 0.75, 0.0}}})
        for (int j = 0; j < 3; ++j) EXPECT_EQ(ActionTarget(k.t, far, 3, j), k.mu[j]) << k.t << " " << j;
    const double two[] = {-p, p};
    EXPECT_EQ(ActionTarget(0.0, two, 2, 0), 0.5);
    EXPECT_EQ(ActionTarget(p / 2, two, 2, 1), 0.75);
    // Equal neighbouring centres divide by nothing.
    const double flat[] = {0.5, 0.5};
    EXPECT_EQ(ActionTarget(0.5, flat, 2, 0), 1.0);
    EXPECT_EQ(ActionTarget(0.5, flat, 2, 1), 1.0);
}

// Two inputs (3 and 2 MFs), four rules, two outputs with 3 MFs each.
std::shared_ptr<TNerix> RandomNerix(unsigned seed) {
    const int in[] = {3, 2};
    const int out[] = {3, 3};
    auto net = std::make_shared<TNerix>(2, in, 4, out, 2);
    SRand(seed);
    net->Initialise(-1.0, 1.0);
    return net;
}

std::shared_ptr<Data> RandomData(int rows) {
    auto data = std::make_shared<Data>(rows, 2, 2, false);
    SRand(17);
    for (int r = 0; r < rows; ++r) {
        double v[4];
        for (double& x : v) x = Rand() / 32767.0;
        data->AddRow(v, v + 2, nullptr);
    }
    return data;
}

// The reference sets the action errors from the targets the same way and
// back-propagates layers 4 and 3 through the visitors.
void NerixTargets(TBasicNetwork& net, TBasicNetwork& grad) {
    auto& nerix = static_cast<TNerix&>(net);
    const std::vector<double> centres = nerix.GetWeightLayer(4);
    const double* y5 = net.GetLayer(5).Values();
    const double* e5 = grad.GetLayer(5).Values();
    const double* y4 = net.GetLayer(4).Values();
    double* e4 = grad.GetLayer(4).Values();
    for (int o = 0; o < 2; ++o)
        for (int j = 0; j < 3; ++j)
            e4[o * 3 + j] = y4[o * 3 + j] - ActionTarget(y5[o] - e5[o], centres.data() + o * 3, 3, j);
}

TKQstructure LWFParams(double rate, double momentum, double forgetting) {
    TKQstructure p = Params(rate, momentum);
    auto lwf = std::make_unique<TKQstructure>("LWF");
    lwf->SetDouble("ForgettingRate", forgetting);
    lwf->SetDouble("LearningRate", rate);
    p.SetStructure("WeightPenalty", std::move(lwf));
    return p;
}

TEST(NerixBP, LoopsGiveTheBitsOfTheRulesTakenLiterally) {
    for (int mode = 0; mode < 3; ++mode) {
        auto net = RandomNerix(4);
        auto copy = std::make_shared<TNerix>(*net);
        auto data = RandomData(9);
        TNerixBP trainer(net);
        testing::ReferenceTrainer reference(*copy);
        reference.beforeBackProp = [&](TBasicNetwork& grad) { NerixTargets(*copy, grad); };
        for (int epoch = 0; epoch < 3; ++epoch) {
            TKQstructure p1 = mode == 2 ? LWFParams(0.4, 0.5, 0.01) : Params(0.4, 0.5);
            TKQstructure p2 = mode == 2 ? LWFParams(0.4, 0.5, 0.01) : Params(0.4, 0.5);
            if (mode == 1) {
                p1.SetString("Batch", "true");
                p2.SetString("Batch", "true");
            }
            EXPECT_EQ(trainer.TrainEpoch(*data, p1), reference.Epoch(*data, p2, {4, 3})) << mode;
        }
        EXPECT_EQ(AllWeights(*net), AllWeights(*copy)) << mode;
    }
}

TEST(NerixBP, RefusesDataThatDoesNotFitAndADestroyedNetwork) {
    auto net = RandomNerix(4);
    const std::vector<double> before = AllWeights(*net);
    TNerixBP trainer(net);
    auto oneOutput = MakeData(2, 1, {{0.1, 0.2, 0.3}});
    TKQstructure p = Params(0.5, 0.5);
    EXPECT_THROW(trainer.TrainEpoch(*oneOutput, p), TException);
    EXPECT_EQ(AllWeights(*net), before);
    net.reset();
    auto data = RandomData(3);
    EXPECT_THROW(trainer.TrainEpoch(*data, p), TException);
    EXPECT_THROW(TNerixBP(std::shared_ptr<TNerix>()), TException);
}

// ---- learning with forgetting

TEST(NerixLWF, FreezesTheCentresOfItsCopyOnly) {
    auto net = RandomNerix(6);
    const std::vector<double> before = AllWeights(*net);
    const int centreLinks = 5 + 6;
    TNerixLWF lwf(*net);
    EXPECT_EQ(lwf.Network().GetNumWeights(0), net->GetNumWeights(1) - centreLinks);
    auto data = RandomData(9);
    TKQstructure p = LWFParams(0.4, 0.5, 0.01);
    int epochs = 4;
    lwf.Train(*data, p, epochs);
    EXPECT_EQ(AllWeights(*net), before);  // the given network is only read

    auto trained = lwf.GetTrained();
    EXPECT_EQ(trained->GetNumWeights(0), trained->GetNumWeights(1));  // flags back on the result
    EXPECT_EQ(trained->GetWeightLayer(1), net->GetWeightLayer(1));
    EXPECT_EQ(trained->GetWeightLayer(4), net->GetWeightLayer(4));
    EXPECT_NE(trained->GetWeightLayer(2), net->GetWeightLayer(2));

    // The private copy stays frozen: training on after GetTrained still
    // leaves the centres alone.
    EXPECT_EQ(lwf.Network().GetNumWeights(0), net->GetNumWeights(1) - centreLinks);
    TKQstructure p2 = LWFParams(0.4, 0.5, 0.01);
    lwf.TrainEpoch(*data, p2);
    EXPECT_EQ(lwf.Network().GetWeightLayer(1), net->GetWeightLayer(1));
    EXPECT_EQ(lwf.Network().GetWeightLayer(4), net->GetWeightLayer(4));
}

TEST(NerixLWF, KeepsCentresThatWereUntrainable) {
    auto net = RandomNerix(6);
    net->GetConnections(1, 2).FreezeWeight(0, 1);
    net->GetConnections(4, 5).FreezeWeight(4, 1);
    TNerixLWF lwf(*net);
    auto trained = lwf.GetTrained();
    EXPECT_EQ(trained->GetConnections(1, 2).GetFlags(0, 1), FMaskExists);
    EXPECT_EQ(trained->GetConnections(4, 5).GetFlags(4, 1), FMaskExists);
    EXPECT_EQ(trained->GetConnections(1, 2).GetFlags(0, 0), FMaskAll);
    EXPECT_EQ(trained->GetNumWeights(0), net->GetNumWeights(0));
}

TEST(NerixLWF, GetTrainedGivesEqualButIndependentNetworks) {
    auto net = RandomNerix(8);
    TNerixLWF lwf(*net);
    auto a = lwf.GetTrained();
    auto b = lwf.GetTrained();
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(AllWeights(*a), AllWeights(*b));
    a->SetWeightValue(2, 0, 0, 42.0);
    EXPECT_NE(AllWeights(*a), AllWeights(*b));
}

// Forgetting walks only the trainable weights: the same as back-propagating
// a copy whose centres are frozen.
TEST(NerixLWF, TrainsLikeBackPropagationOfAFrozenCopy) {
    auto net = RandomNerix(10);
    auto copy = std::make_shared<TNerix>(*net);
    copy->GetConnections(1, 2).FreezeAll();
    copy->GetConnections(4, 5).FreezeAll();
    auto data = RandomData(9);
    TNerixLWF lwf(*net);
    testing::ReferenceTrainer reference(*copy);
    reference.beforeBackProp = [&](TBasicNetwork& grad) { NerixTargets(*copy, grad); };
    for (int epoch = 0; epoch < 3; ++epoch) {
        TKQstructure p1 = LWFParams(0.3, 0.6, 0.02), p2 = LWFParams(0.3, 0.6, 0.02);
        EXPECT_EQ(lwf.TrainEpoch(*data, p1), reference.Epoch(*data, p2, {4, 3}));
    }
    EXPECT_EQ(AllWeights(lwf.Network()), AllWeights(*copy));
}

TEST(NerixLWF, RefusesARateOfZeroBeforeAnyWeightChanges) {
    auto net = RandomNerix(10);
    TNerixLWF lwf(*net);
    const std::vector<double> before = AllWeights(lwf.Network());
    auto data = RandomData(5);
    TKQstructure p = LWFParams(0.0, 0.5, 0.01);
    EXPECT_THROW(lwf.TrainEpoch(*data, p), TException);
    EXPECT_EQ(AllWeights(lwf.Network()), before);
}

} // namespace
} // namespace nimbrel
