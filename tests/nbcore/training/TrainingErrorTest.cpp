// A training error that is not a finite number is refused, with or without
// the network's weights having left the finite range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/training/TTrainModule.h"
#include "nbcore/training/TrainingError.h"
#include "nbcore/training/TrainTestUtil.h"

namespace nimbrel::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kDiverged = "Training diverged: the error is not a finite number";
const std::string kWeights = " and the network's weights are no longer finite";

TEST(TrainingError, OnlyFiniteErrorsAreResults) {
    TMLPNetwork finite(2, std::vector<int>{2, 1}, true);
    finite.RandomizeWeights(-1.0, 1.0);
    TMLPNetwork broken(finite);
    W(broken, 1, 0, 2, 0) = kNaN;
    struct Case { double error; TBasicNetwork* network; const char* detail; } cases[] = {
        {0.25, &broken, nullptr},  // a finite error is the result, whatever the weights
        {0.0, nullptr, nullptr},
        {std::numeric_limits<double>::max(), &finite, nullptr},
        {kNaN, nullptr, ""},
        {-kNaN, &finite, ""},
        {kInf, &finite, ""},
        {-kInf, &broken, " weights"},
        {kNaN, &broken, " weights"},
    };
    for (const Case& c : cases) {
        if (!c.detail) {
            EXPECT_EQ(CheckTrainingError(c.error, c.network, "here"), c.error);
            continue;
        }
        try {
            CheckTrainingError(c.error, c.network, "here");
            ADD_FAILURE() << c.error << " was taken for a result";
        } catch (const TException& e) {
            EXPECT_EQ(e.detail, kDiverged + (c.detail[0] ? kWeights : "")) << c.error;
            EXPECT_EQ(e.kind, "Training Diverged");
            EXPECT_EQ(e.where, "here");
        }
    }
}

// Targets whose squared differences overflow: the epoch that reaches an
// infinite error throws instead of returning it, in both modes.
TEST(TrainingError, BackpropagationThatBlowsUpThrows) {
    for (const bool batch : {false, true}) {
        auto net = std::make_shared<TMLPNetwork>(2, std::vector<int>{2, 1}, true);
        net->RandomizeWeights(-1.0, 1.0);
        auto data = MakeData(2, 1, {{0.1, 0.9, 1e308}, {0.8, 0.2, -1e308}});
        TBackpropModule trainer(net);
        TKQstructure params = Params(0.8, 0.5);
        if (batch) params.SetString("batch", "true");
        int epochs = 3;
        try {
            trainer.Train(*data, params, epochs);
            ADD_FAILURE() << "a diverged training gave a result";
        } catch (const TException& e) {
            EXPECT_EQ(e.detail.rfind(kDiverged, 0), 0u) << e.detail;
            EXPECT_EQ(e.where, "TBackpropModule::TrainEpoch");
        }
    }
}

} // namespace
} // namespace nimbrel::testing
