// BFGS training: the error function of a network over a data set, its
// gradient against finite differences, and training of Nerix networks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/bfgs/BFGSModule.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/TNerixBP.h"
#include "tools/ToolTestUtil.h"

namespace nimbrel {
namespace {

using testing::MakeSet;

// Checks the training objective against independent figures, then trains small networks on it.
// Helpers build parameter records and data sets; a TFunctNetworkObject made from a trainer, a data
// set and a record turns a flat weight vector into an error and, on request, its gradient. The MLP
// tests compare that value and gradient with finite differences and with error objects filled by
// hand. The Nerix tests share a seeded fixture and cover whole training runs, a cross-check with
// back-propagation, limits that allow no iteration, and refused input.
std::unique_ptr<TKQstructure> Record(const char* errorFunction, std::unique_ptr<TKQstructure> penalty = nullptr) {
    auto r = std::make_unique<TKQstructure>("Params");
    if (errorFunction) r->SetString("ErrorFunction", errorFunction);
    if (penalty) r->SetStructure("WeightPenalty", std::move(penalty));
    return r;
}

// Each call builds a new structure, because Record takes ownership of the penalty it is given and
// one object could not serve two cases.
std::unique_ptr<TKQstructure> Quad() {
    auto p = std::make_unique<TKQstructure>("QuadPenalty");
    p->SetDouble("Epsilon1", 0.02);
    p->SetDouble("Epsilon2", 0.01);
    p->SetDouble("Beta", 2.0);
    return p;
}

std::unique_ptr<TKQstructure> Lwf() {
    auto p = std::make_unique<TKQstructure>("lwf");
    p->SetDouble("ForgettingRate", 0.05);
    p->SetDouble("LearningRate", 0.5);
    return p;
}

// Each row is two inputs followed by one target. The targets stay strictly between 0 and 1, so the
// same rows suit both the RMS and the cross-entropy cases.
std::unique_ptr<Data> MlpData() {
    return MakeSet(2, 1, {{0.0, 0.0, 0.1}, {0.0, 1.0, 0.9}, {1.0, 0.0, 0.8}, {1.0, 1.0, 0.2}, {0.5, 0.5, 0.6}});
}

// The value's gradient is the one the minimiser gets: it must match the value's slopes.
TEST(FunctNetworkObject, GradientIsThatOfTheErrorMinimised) {
    struct Case {
        const char* name;
        std::unique_ptr<TKQstructure> record;
    };
    Case cases[] = {
        {"rms", Record(nullptr)},
        {"rms other word", Record("whatever")},
        {"cross-entropy", Record("CrossEntropy")},
        {"rms quad", Record("MEANSQUAREDERROR", Quad())},
        {"rms lwf", Record(nullptr, Lwf())},
        {"cross-entropy quad", Record("crossentropy", Quad())},
    };
    // Taken by reference because a Case owns its record through a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        const int fields = c.record->Count();
        // Reseeding inside the loop gives each case the same starting weights, so a failure in one
        // case does not depend on those run before it.
        SRand(3);
        auto net = std::make_shared<TMLPNetwork>(3, std::vector<int>{2, 3, 1}, true);
        net->RandomizeWeights(-1.0, 1.0);
        auto data = MlpData();
        TBFGSModule trainer(net);
        TFunctNetworkObject f(trainer, *data, *c.record);
        const int n = f.NumVariables();
        // An assertion that stops the test, since the buffers below are sized by n and GetWeights
        // fills one of them.
        ASSERT_EQ(n, net->GetNumWeights(0));
        std::vector<double> x(n), g(n), probe;
        net->GetWeights(x.data(), 0);
        f.Evaluate(x.data(), g.data());
        for (int i = 0; i < n; ++i) {
            const double h = 1e-6;
            // Restores the weights shifted by earlier passes, so that only weight i differs from
            // x.
            probe = x;
            probe[i] = x[i] + h;
            const double up = f.Evaluate(probe.data(), nullptr);
            probe[i] = x[i] - h;
            const double down = f.Evaluate(probe.data(), nullptr);
            // Central difference: its truncation error shrinks with h squared, where a one-sided
            // difference would shrink only with h.
            const double slope = (up - down) / (2.0 * h);
            // The allowance has an absolute part for slopes near zero and a relative part for
            // steep ones: a slope of 0.5 may be missed by 1e-6 + 5e-6 = 6e-6.
            EXPECT_NEAR(g[i], slope, 1e-6 + 1e-5 * std::fabs(slope)) << c.name << " weight " << i;
        }
        EXPECT_EQ(c.record->Count(), fields) << c.name << ": the record is not changed";
    }
}

TEST(FunctNetworkObject, ValueIsTheRmsErrorOrTheCrossEntropySum) {
    SRand(5);
    auto net = std::make_shared<TMLPNetwork>(3, std::vector<int>{2, 2, 1}, true);
    net->RandomizeWeights(-1.0, 1.0);
    auto data = MlpData();
    TBFGSModule trainer(net);
    std::vector<double> x(net->GetNumWeights(0));
    net->GetWeights(x.data(), 0);

    TErrorRMSObj rms(1);
    TErrorCrossEntropyObj ce(1);
    // Both reference errors are built from plain recalls, without the trainer. Floating-point sums
    // depend on the order of the rows, and the comparisons below allow only a few units in the
    // last place.
    data->ForEachRowOldestFirst([&](int32_t slot) {
        double out = 0.0;
        net->Recall(data->InputsOf(slot), &out);
        rms.AddPattern(data->OutputsOf(slot), &out);
        ce.AddPattern(data->OutputsOf(slot), &out);
    });
    // An unrecognised word selects the RMS error instead of being refused, and letter case does
    // not matter.
    for (const char* word : {"", "MEANSQUAREDERROR", "meansquarederror", "nonsense"}) {
        auto r = Record(word);
        TFunctNetworkObject f(trainer, *data, *r);
        EXPECT_DOUBLE_EQ(f.Evaluate(x.data(), nullptr), rms.GetError()) << word;
    }
    for (const char* word : {"CROSSENTROPY", "CrossEntropy"}) {
        auto r = Record(word);
        TFunctNetworkObject f(trainer, *data, *r);
        EXPECT_DOUBLE_EQ(f.Evaluate(x.data(), nullptr), ce.GetError()) << word;
    }
}

// SetUp runs anew before each test, so weights trained in one test never reach the next. The tests
// read results through net, which they also hand to the trainer.
class NerixTraining : public ::testing::Test {
protected:
    void SetUp() override {
        const int mf[] = {3, 3}, omf[] = {3};
        net = std::make_shared<TNerix>(2, mf, 6, omf, 1);
        SRand(11);
        net->Initialise(-1.0, 1.0);
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                // The grid covers 0 to 1 in steps of 0.25, giving 25 rows. Targets run from 0.4 to
                // 0.6: a = 0.5, b = 0 gives 0.5 + 0.4 * 0.5 * -0.5 = 0.4, and swapping a and b
                // gives 0.6.
                const double a = 0.25 * i, b = 0.25 * j;
                rows.push_back({a, b, 0.5 + 0.4 * (a - b) * (a + b - 1.0)});
            }
        data = MakeSet(2, 1, rows);
    }
    std::shared_ptr<TNerix> net;
    std::unique_ptr<Data> data;
};

TEST_F(NerixTraining, LowersTheErrorAndKeepsTheCentres) {
    double before = 0.0;
    net->RecallOutputOnly(data.get(), before);
    // Copies taken before training, to show afterwards that these two layers did not move.
    const std::vector<double> in1 = net->GetWeightLayer(1), out4 = net->GetWeightLayer(4);

    TNerixBFGS trainer(net);
    std::ostringstream progress;
    trainer.SetProgress(&progress);
    auto record = Record("");
    // Passed by reference: the limit on the way in, the number of iterations run on the way out.
    int iterations = 15;
    const double error = trainer.Train(*data, *record, iterations);
    EXPECT_GE(iterations, 1);
    EXPECT_LE(iterations, 15);
    EXPECT_LT(error, before);
    // The network holds the final point, whose error is the one returned.
    double after = 0.0;
    net->RecallOutputOnly(data.get(), after);
    EXPECT_DOUBLE_EQ(after, error);
    EXPECT_EQ(net->GetWeightLayer(1), in1);
    EXPECT_EQ(net->GetWeightLayer(4), out4);

    std::istringstream lines(progress.str());
    std::string line;
    int n = 0;
    // The count goes up inside the check, so line k must begin with number k; rfind from position
    // 0 tests for a prefix.
    while (std::getline(lines, line))
        EXPECT_EQ(line.rfind("Iteration " + std::to_string(++n) + ":  Error = ", 0), 0u) << line;
    EXPECT_EQ(n, iterations);
    EXPECT_EQ(record->Count(), 1) << "the record gains no fields";
}

// The gradient is the Nerix back-propagation's batch gradient, scaled to the RMS error.
TEST_F(NerixTraining, GradientIsTheNerixBatchGradientScaled) {
    // Back-propagation works on a copy, so net keeps the weights at which the gradient is
    // evaluated below.
    auto copy = std::make_shared<TNerix>(*net);
    TNerixBP bp(copy);
    std::vector<double> batch;
    {
        TTrainModule::TRun run(bp, ERROR_MEANSQUARED, "test");
        bp.ClearGradients();
        data->ForEachRowOldestFirst([&](int32_t slot) {
            bp.AccumulatePattern(data->InputsOf(slot), data->OutputsOf(slot), ERROR_MEANSQUARED, nullptr);
        });
        batch.resize(bp.Gradients().GetNumWeights(0));
        bp.Gradients().GetWeights(batch.data(), 0);
    }
    TNerixBFGS trainer(net);
    auto record = Record(nullptr);
    TFunctNetworkObject f(trainer, *data, *record);
    const int n = f.NumVariables();
    ASSERT_EQ(n, static_cast<int>(batch.size()));
    std::vector<double> x(n), g(n);
    net->GetWeights(x.data(), 0);
    const double e = f.Evaluate(x.data(), g.data());
    // With e = sqrt(S / (outputs * rows)), the slope of e is that of S divided by 2 * outputs *
    // rows * e. The batch gradient holds half the slope of S, which cancels the 2. The leading 1.0
    // is the single output; for 25 rows and e = 0.1 the scale is 0.4.
    const double scale = 1.0 / (1.0 * data->RowsHeld() * e);
    int nonzero = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(g[i], batch[i] * scale, 1e-12 * (1.0 + std::fabs(g[i]))) << i;
        nonzero += g[i] != 0.0;
    }
    // Guards against an empty agreement, in which both gradients are mostly zero.
    EXPECT_GT(nonzero, n / 2);
}

TEST_F(NerixTraining, NoIterationLeavesTheNetworkAndGivesItsError) {
    const std::vector<double> w2 = net->GetWeightLayer(2);
    double start = 0.0;
    net->RecallOutputOnly(data.get(), start);
    TNerixBFGS trainer(net);
    std::ostringstream progress;
    trainer.SetProgress(&progress);
    auto record = Record(nullptr);
    // A limit below 1 runs no iteration, and the variable comes back as it was rather than being
    // set to 0.
    int iterations = -3;
    EXPECT_DOUBLE_EQ(trainer.Train(*data, *record, iterations), start);
    EXPECT_EQ(iterations, -3);
    EXPECT_EQ(progress.str(), "");
    EXPECT_EQ(net->GetWeightLayer(2), w2);
}

TEST_F(NerixTraining, TrainEpochTrainsNothing) {
    const std::vector<double> w2 = net->GetWeightLayer(2);
    TNerixBFGS trainer(net);
    auto record = Record(nullptr);
    ::testing::internal::CaptureStderr();
    const double e = trainer.TrainEpoch(*data, *record);
    // Fetching the text also ends the capture, so stderr works normally again for later tests.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Train single epoch for BFGS not implemented\n");
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(net->GetWeightLayer(2), w2);
}

TEST_F(NerixTraining, Refusals) {
    const std::vector<double> w2 = net->GetWeightLayer(2);
    TNerixBFGS trainer(net);
    trainer.SetProgress(nullptr);
    auto record = Record(nullptr);
    int iterations = 5;
    auto wide = MakeSet(3, 1, {{0.1, 0.2, 0.3, 0.4}});
    EXPECT_THROW(trainer.Train(*wide, *record, iterations), TException);
    auto twoOut = MakeSet(2, 2, {{0.1, 0.2, 0.3, 0.4}});
    EXPECT_THROW(trainer.Train(*twoOut, *record, iterations), TException);
    // The column counts fit the network here; only the rows are missing.
    Data empty(4, 2, 1, false);
    EXPECT_THROW(trainer.Train(empty, *record, iterations), TException);
    auto badPenalty = Record(nullptr, std::make_unique<TKQstructure>("Sometimes"));
    EXPECT_THROW(trainer.Train(*data, *badPenalty, iterations), TException);
    // Checked after all four refusals: none of them may have altered the weights or the caller's
    // iteration count.
    EXPECT_EQ(net->GetWeightLayer(2), w2);
    EXPECT_EQ(iterations, 5);

    // An estimate of more than 23,000 weights squared is refused before it is made.
    const int one[] = {2};
    auto big = std::make_shared<TNerix>(1, one, 12000, one, 1);
    big->Initialise(0.0, 0.0);
    TNerixBFGS bigTrainer(big);
    bigTrainer.SetProgress(nullptr);
    auto small = MakeSet(1, 1, {{0.2, 0.4}});
    iterations = 3;
    // Caught by hand rather than with EXPECT_THROW because the message must be inspected, to tell
    // this refusal from the others that throw the same type.
    try {
        bigTrainer.Train(*small, *record, iterations);
        ADD_FAILURE() << "no refusal";
    } catch (const TException& e) {
        EXPECT_NE(e.detail.find("Too many weights"), std::string::npos) << e.detail;
    }
    EXPECT_EQ(iterations, 3);

    // The plain trainer cannot back-propagate through the defuzzifying output layer.
    EXPECT_THROW(TBFGSModule(std::shared_ptr<TBasicNetwork>(net)), TException);
    EXPECT_THROW(TNerixBFGS(std::shared_ptr<TNerix>()), TException);
}

} // namespace
} // namespace nimbrel
