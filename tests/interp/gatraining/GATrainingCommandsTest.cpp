/*
 * Drives the commands that create a genetic trainer, run it and hand out the trained network, and
 * checks their replies against errors measured directly on the networks. A fixture registers small
 * seeded networks and data sets under short aliases, and the tests send command lines that refer
 * to them. A trainer must be created from a network before it can train, and the network it hands
 * out is registered under a new alias, where its error on the same data must agree with the error
 * the training reported. Refused commands are checked by their texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gravik/gentrain/TGenTrain.h"
#include "interp/CommandFixtures.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/nerix/Nerix.h"

using namespace nimbrel;

namespace {

// The networks and d are both registered with the interpreter and kept as members, so a test can
// change or measure the very objects that its command lines name.
class GATrainingCommands : public nimbrel::testing::CommandCodes {
protected:
    // m: an MLP 2-3-1 with weights in [-1, 1] (single-precision exact);
    // x: a Nerix network of two inputs; d: 30 rows for both; e: an empty set;
    // w: rows of three inputs.
    void SetUp() override {
        // A fixed seed makes the weights and the rows the same in each test. The networks and the
        // data draw from one random sequence, so moving or adding a draw changes all values that
        // come after it.
        SRand(21);
        mlp = std::make_shared<TMLPNetwork>(3, std::vector<int>{2, 3, 1}, true);
        mlp->RandomizeWeights(-1.0, 1.0);
        // The same argument 1 goes to the count, the read and the write, so the buffer fits and
        // each weight returns to its own place.
        std::vector<double> weights(static_cast<size_t>(mlp->GetNumWeights(1)));
        mlp->GetWeights(weights.data(), 1);
        // After this a trip through float leaves the weights unchanged, so the network's own error
        // can be compared with a trainer's without a difference from narrowing.
        for (double& v : weights) v = static_cast<float>(v);
        mlp->SetWeights(weights.data(), 1);
        interp.Register("m", mlp, TYPE_MLP);

        // in has one entry for each of the two inputs and out one for the single output.
        std::vector<int> in{2, 3}, out{2};
        nerix = std::make_shared<TNerix>(2, in, 3, out, 1);
        nerix->Initialise(-1.0, 1.0);
        for (int layer = 1; layer <= 4; ++layer) {
            std::vector<double> w = nerix->GetWeightLayer(layer);
            for (double& v : w) v = static_cast<float>(v);
            // The layers are written back one at a time, and layer 4, which holds the centres, is
            // rounded like the rest.
            nerix->SetWeightLayer(layer, w);
        }
        interp.Register("x", nerix, TYPE_NERIX);

        data = std::make_shared<Data>(30, 2, 1, false);
        for (int r = 0; r < 30; ++r) {
            // The braces fix the order of the two draws, so v[0] always takes the earlier one.
            // With inputs in [0, 1] the target lies between 0.3 and 0.7; for 0.5 and 0.5 it is 0.3
            // + 0.4 * 0.25 = 0.4.
            const double v[2] = {Rand() / 32767.0, Rand() / 32767.0};
            const double t = 0.3 + 0.4 * v[0] * v[1];
            data->AddRow(v, &t, nullptr);
        }
        interp.Register("d", data, TYPE_DATA);
        interp.Register("e", std::make_shared<Data>(4, 2, 1, false), TYPE_DATA);
        auto wide = std::make_shared<Data>(3, 3, 1, false);
        // w needs rows of its own: without them a refusal to train on it could come from the set
        // being empty instead of from its three input columns.
        wide->ZeroAllRows();
        interp.Register("w", std::move(wide), TYPE_DATA);
    }

    // Looks the network up by alias, so it measures copies made by gettrained as well, and it
    // still works after the member mlp has been reset.
    double MLPError(const std::string& alias) {
        TMLPNetwork& net = *interp.Find(alias)->Get<TMLPNetwork>();
        TErrorRMSObj err(1);
        return net.Test(data.get(), &err);
    }
    // The error comes back through the reference argument e.
    double NerixError(const std::string& alias) {
        double e = 0.0;
        interp.Find(alias)->Get<TNerix>()->RecallOutputOnly(data.get(), e);
        return e;
    }
    // A value as the eight significant digits of a reply give it.
    static double Rounded(double value) {
        char buffer[64];
        // Rounding can lift a reply above the exact error: 0.123456786 is replied as 0.12345679.
        // An upper bound for a reply must therefore be rounded the same way, or an equal error
        // would look worse.
        std::snprintf(buffer, sizeof buffer, "%.*g", 8, value);
        return std::strtod(buffer, nullptr);
    }
    // The reply of "train" as a number, checked to have eight significant digits.
    double TrainedError() {
        char buffer[64];
        const double value = std::strtod(Result().c_str(), nullptr);
        std::snprintf(buffer, sizeof buffer, "%.*g", 8, value);
        // Printing the parsed number again must give the same text. A reply of 0.1234567891 would
        // come out as 0.12345679 and fail. Call this straight after train, before another command
        // changes the reply.
        EXPECT_EQ(Result(), buffer);
        return value;
    }

    // While this is held, destroying the alias m does not free the network.
    std::shared_ptr<TMLPNetwork> mlp;
    std::shared_ptr<TNerix> nerix;
    std::shared_ptr<Data> data;
};

TEST_F(GATrainingCommands, CreateMakesATrainerOfTheNetworksKind) {
    ASSERT_EQ(Run("create GATrainer alias g network m minweight -2 maxweight 2 population 10"), 0) << Error();
    ASSERT_EQ(Run("create GATrainer alias h network x minweight -2 maxweight 2 population 4"), 0) << Error();
    // The command names no kind: the type of the registered network decides it.
    EXPECT_EQ(interp.Find("g")->GetType(), TYPE_MLPGA);
    EXPECT_EQ(interp.Find("h")->GetType(), TYPE_NERIXGA);
    // Run gives 1 when the command has a result to read, 0 when it succeeds without one and -1
    // when it is refused.
    EXPECT_EQ(Run("query classof g"), 1);
    EXPECT_EQ(Result(), "MLPGA");
    EXPECT_EQ(Run("query classof h"), 1);
    EXPECT_EQ(Result(), "NerixGA");
    EXPECT_EQ(interp.Find("g")->Get<TGenTrain>()->PopulationSize(), 10);
    EXPECT_EQ(interp.Find("h")->Get<TGenTrain>()->PopulationSize(), 4);
}

TEST_F(GATrainingCommands, CreateRefusals) {
    interp.Register("b", std::make_shared<TGenTrain>(), TYPE_MLPGA);  // an existing alias
    // Each line has a single mistake. B against the registered b shows that aliases ignore case,
    // and equal weight limits are refused like reversed ones. Many lines reuse the alias g, so a
    // refused create must not leave a g behind.
    ExpectRefusals({
        {"create GATrainer network m minweight -1 maxweight 1 population 5", "tag alias not found"},
        {"create GATrainer alias destroy network m minweight -1 maxweight 1 population 5",
         "destroy is a reserved word"},
        {"create GATrainer alias B network m minweight -1 maxweight 1 population 5", "B already exists"},
        {"create GATrainer alias g minweight -1 maxweight 1 population 5", "tag network not found"},
        {"create GATrainer alias g network data minweight -1 maxweight 1 population 5",
         "data is a reserved word"},
        {"create GATrainer alias g network n minweight -1 maxweight 1 population 5", "n does not exist"},
        {"create GATrainer alias g network d minweight -1 maxweight 1 population 5",
         "cannot GA train this type of object"},
        {"create GATrainer alias g network m maxweight 1 population 5", "tag minweight not found"},
        {"create GATrainer alias g network m minweight -1 population 5", "tag maxweight not found"},
        {"create GATrainer alias g network m minweight 1 maxweight 1 population 5",
         "minweight must be < maxweight"},
        {"create GATrainer alias g network m minweight 2 maxweight 1 population 5",
         "minweight must be < maxweight"},
        {"create GATrainer alias g network m minweight -1 maxweight 1", "tag population not found"},
        {"create GATrainer alias g network m minweight -1 maxweight 1 population 1",
         "population must be at least 2"},
        {"create GATrainer alias g network m minweight -1 maxweight 1 population -4",
         "population must be at least 2"},
    });
}

TEST_F(GATrainingCommands, CreateRefusesWhatCannotBeTrained) {
    // An absurd population is refused before anything is allocated.
    EXPECT_EQ(Run("create GATrainer alias g network x minweight -1 maxweight 1 population 2000000000"), -1);
    EXPECT_NE(Error().find("too large"), std::string::npos) << Error();
    // A Nerix centre outside [0, 1] cannot be a centre gene.
    std::vector<double> centres = nerix->GetWeightLayer(4);
    // The trainer sees this change because nerix is the same object as the one registered under x.
    centres[0] = 1.25;
    nerix->SetWeightLayer(4, centres);
    EXPECT_EQ(Run("create GATrainer alias g network x minweight -1 maxweight 1 population 5"), -1);
    EXPECT_NE(Error().find("outside [0, 1]"), std::string::npos) << Error();
    // An MLP whose every weight is frozen has nothing to train.
    for (int from = 0; from < mlp->GetNumLayers(); ++from)
        for (int to = 0; to < mlp->GetNumLayers(); ++to) mlp->GetConnections(from, to).FreezeAll();
    // The loops above go over all pairs of layers, so no connection is left that could supply a
    // gene.
    EXPECT_EQ(Run("create GATrainer alias g network m minweight -1 maxweight 1 population 5"), -1);
    EXPECT_NE(Error().find("no trainable weight"), std::string::npos) << Error();
    // None of the three refused creates may have registered its alias.
    EXPECT_FALSE(interp.Seek("g"));
}

TEST_F(GATrainingCommands, TrainRepliesTheBestErrorAndGettrainedHandsItOut) {
    // Measured before any training, as the baseline for the first reply and for the check that m
    // stays as it was.
    const double own = MLPError("m");
    ASSERT_EQ(Run("create GATrainer alias g network m minweight -1 maxweight 1 population 8"), 0) << Error();
    ASSERT_EQ(Run("train alias g data d generations 1"), 1) << Error();
    const double first = TrainedError();
    // One generation gives little time to improve, so this bound relies on the network's own
    // weights competing from the start; random ones alone could all be worse.
    EXPECT_LE(first, Rounded(own));
    ASSERT_EQ(Run("train alias g data d generations 10 selection tournament mutation 0.05 crossover 2"), 1)
        << Error();
    const double later = TrainedError();
    EXPECT_LE(later, first);  // elitism is on by default
    ASSERT_EQ(Run("gettrained source g destination n"), 0) << Error();
    EXPECT_EQ(interp.Find("n")->GetType(), TYPE_MLP);
    // Eight significant digits are off by at most half a unit in the last one, which is never more
    // than 5e-8 of the value. For 0.12345679 the half unit is 5e-9 and the tolerance about 6.2e-9.
    EXPECT_NEAR(MLPError("n"), later, 5e-8 * later);
    EXPECT_EQ(MLPError("m"), own);  // the original is never changed
    // The copy is the caller's: a second one is independent of the first.
    ASSERT_EQ(Run("gettrained source g destination n2"), 0) << Error();
    EXPECT_NE(interp.Find("n")->Get<TMLPNetwork>(), interp.Find("n2")->Get<TMLPNetwork>());
}

TEST_F(GATrainingCommands, NerixTrainerTrainsAndHandsOutANerixNetwork) {
    const double own = NerixError("x");
    ASSERT_EQ(Run("create GATrainer alias g network x minweight -1 maxweight 1 population 6"), 0) << Error();
    ASSERT_EQ(Run("train alias g data d generations 3 elitism on normalisation off"), 1) << Error();
    const double error = TrainedError();
    // The same bound as for the MLP, here with normalisation switched off and elitism asked for by
    // name.
    EXPECT_LE(error, Rounded(own));
    ASSERT_EQ(Run("gettrained source g destination y"), 0) << Error();
    EXPECT_EQ(interp.Find("y")->GetType(), TYPE_NERIX);
    EXPECT_NEAR(NerixError("y"), error, 5e-8 * error);
}

TEST_F(GATrainingCommands, TrainerOutlivesItsNetwork) {
    ASSERT_EQ(Run("create GATrainer alias g network m minweight -1 maxweight 1 population 5"), 0) << Error();
    ASSERT_EQ(Run("destroy m"), 0) << Error();
    // Both the alias and this handle must go, or the network would live on and the test would
    // prove nothing. The later train and gettrained must then work from what the trainer itself
    // holds.
    mlp.reset();
    ASSERT_EQ(Run("train alias g data d generations 2"), 1) << Error();
    const double error = TrainedError();
    ASSERT_EQ(Run("gettrained source g destination n"), 0) << Error();
    EXPECT_NEAR(MLPError("n"), error, 5e-8 * error);
}

TEST_F(GATrainingCommands, TrainRefusals) {
    ASSERT_EQ(Run("create GATrainer alias g network m minweight -1 maxweight 1 population 5"), 0) << Error();
    ExpectRefusals({
        {"train alias g data d", "tag generations not found"},
        {"train alias g data d generations 0", "generations must be at least 1"},
        {"train alias g data d generations -2", "generations must be at least 1"},
        {"train alias g data d generations 3 terminating -0.5", "terminating error must not be negative"},
        {"train alias g data d generations 3 elitism maybe", "bad argument to tag elitism"},
        {"train alias g data d generations 3 normalisation 7", "bad argument to tag normalisation"},
    });
    // The data set must hold rows that fit the network: the trainer's own error.
    for (const char* line : {"train alias g data e generations 2", "train alias g data w generations 2"}) {
        // These lines are well formed and pass the command's own checks; e fails because it has no
        // rows, w because it has three inputs where the network takes two.
        EXPECT_EQ(Run(line), -1) << line;
        EXPECT_NE(Error().find("TGenTrain::Run"), std::string::npos) << Error();
    }
    // After the refusals the trainer still trains.
    EXPECT_EQ(Run("train alias g data d generations 1"), 1) << Error();
}

TEST_F(GATrainingCommands, GettrainedRefusals) {
    ASSERT_EQ(Run("create GATrainer alias g network m minweight -1 maxweight 1 population 5"), 0) << Error();
    // d is the fixture's data set, so a destination of another type also counts as taken and is
    // not overwritten.
    ExpectRefusals({
        {"gettrained destination n", "tag source not found"},
        {"gettrained source q destination n", "q does not exist"},
        {"gettrained source g", "tag destination not found"},
        {"gettrained source g destination d", "d already exists"},
        {"gettrained source g destination alias", "alias is a reserved word"},
    });
}

} // namespace
