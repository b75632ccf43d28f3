// "create BPTrainer", "create LWFTrainer", "create KohonenTrainer", "train"
// and "gettrained" of those trainers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interp/CommandFixtures.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/TTrainModule.h"
#include "nbcore/training/TNerixBP.h"

using namespace nimbrel;

namespace {

// The same argument 1 goes to the count and to the read, since the count sizes the buffer that
// GetWeights fills through a bare pointer. The tests compare these vectors with plain equality, so
// two networks match when every weight agrees with no tolerance.
std::vector<double> Weights(TBasicNetwork& net) {
    std::vector<double> w(static_cast<size_t>(net.GetNumWeights(1)));
    net.GetWeights(w.data(), 1);
    return w;
}

std::string Fixed8(double error) {
    char text[64];
    std::snprintf(text, sizeof text, "%.8f", static_cast<double>(static_cast<float>(error)));
    return text;
}

TKQstructure Params(double rate, double momentum) {
    TKQstructure p("Params");
    p.SetDouble("LearningRate", rate);
    p.SetDouble("Momentum", momentum);
    return p;
}

// The record "train" builds from its tags (decay 0: none).
TKQstructure Record(double rate, double momentum, bool batch, double decay) {
    TKQstructure p = Params(rate, momentum);
    if (batch) p.SetString("BATCH", "true");
    if (decay > 0.0) {
        // A decay above 0 nests a second record that repeats the learning rate beside the
        // forgetting rate. The move hands it to p, so lwf must not be used after SetStructure.
        auto lwf = std::make_unique<TKQstructure>("LWF");
        lwf->SetDouble("FORGETTINGRATE", decay);
        lwf->SetDouble("LEARNINGRATE", rate);
        p.SetStructure("WEIGHTPENALTY", std::move(lwf));
    }
    return p;
}

// m: an MLP 2-3-1; x: a Nerix network of two inputs; k: a 3 x 2 map of two
// inputs; d: 12 rows of two inputs and one output; e: an empty set of that
// shape; w: rows of three inputs.
class TrainingCommands : public nimbrel::testing::CommandCodes {
protected:
    void SetUp() override {
        SRand(21);
        mlp = std::make_shared<TMLPNetwork>(3, std::vector<int>{2, 3, 1}, true);
        mlp->RandomizeWeights(-1.0, 1.0);
        interp.Register("m", mlp, TYPE_MLP);
        const int in[] = {2, 3}, out[] = {3};
        nerix = std::make_shared<TNerix>(2, in, 4, out, 1);
        nerix->Initialise(-1.0, 1.0);
        interp.Register("x", nerix, TYPE_NERIX);
        map = std::make_shared<TKohonenNetwork>(2, 2, std::vector<int>{3, 2});
        map->RandomizeWeights(-1.0, 1.0);
        interp.Register("k", map, TYPE_KOHONEN);
        data = std::make_shared<Data>(12, 2, 1, false);
        for (int r = 0; r < 12; ++r) {
            // Rand gives 0 to 32767, so both inputs lie in 0 to 1 and the target in 0.2 to 0.7;
            // inputs 0.5 and 0.4 give 0.2 + 0.5 * 0.2 = 0.3. A braced list is evaluated left to
            // right, which fixes which draw goes to which input.
            const double v[2] = {Rand() / 32767.0, Rand() / 32767.0};
            const double t = 0.2 + 0.5 * v[0] * v[1];
            data->AddRow(v, &t, nullptr);
        }
        interp.Register("d", data, TYPE_DATA);
        // e has room for five rows but gets none, so its shape fits m while it offers nothing to
        // train on.
        interp.Register("e", std::make_shared<Data>(5, 2, 1, false), TYPE_DATA);
        auto wide = std::make_shared<Data>(2, 3, 1, false);
        const double row[4] = {0.1, 0.2, 0.3, 0.4};
        wide->AddRow(row, row + 3, nullptr);
        interp.Register("w", wide, TYPE_DATA);
    }

    // These pointers share ownership with the registry, so a test can read weights after a command
    // has changed them. They also keep an object alive after "destroy", which is why a test that
    // needs it gone resets its pointer first.
    std::shared_ptr<TMLPNetwork> mlp;
    std::shared_ptr<TNerix> nerix;
    std::shared_ptr<TKohonenNetwork> map;
    std::shared_ptr<Data> data;
};

// The codes follow the reply: 0 for success without result text, 1 for success with text to read
// through Result, and -1 for a refusal. The class of the new trainer depends on the network it is
// given, BP for the MLP and NerixBP for the Nerix one.
TEST_F(TrainingCommands, CreateBPTrainerForEitherNetworkKind) {
    ASSERT_EQ(Run("create BPTrainer alias t network m"), 0) << Error();
    // The network was registered as "x"; the capital shows that aliases are matched without regard
    // to case.
    ASSERT_EQ(Run("create BPTrainer alias u network X"), 0) << Error();
    ASSERT_EQ(Run("query classof t"), 1);
    EXPECT_EQ(Result(), "BP");
    ASSERT_EQ(Run("query classof u"), 1);
    EXPECT_EQ(Result(), "NerixBP");
    // Each pair is a command and the message it must give. T clashes with the t made above.
    // Several lines reuse v and expect some other message than "already exists", so a refused
    // command must not leave its alias behind.
    ExpectRefusals({
        {"create BPTrainer network m", "cannot find alias tag"},
        {"create BPTrainer alias rows network m", "rows is a reserved word"},
        {"create BPTrainer alias T network m", "T already exists"},
        {"create BPTrainer alias v", "cannot find network tag"},
        {"create BPTrainer alias v network Epochs", "Epochs is a reserved word"},
        {"create BPTrainer alias v network q", "cannot find network q"},
        {"create BPTrainer alias v network d", "cannot BP train this object"},
        {"create BPTrainer alias v network k", "cannot BP train this object"},
    });
}

// Defaults: learning rate 0.8, momentum 0.5, pattern mode; the reply is the
// error taken in single precision with eight decimals.
TEST_F(TrainingCommands, TrainBackPropagationWithTheDefaults) {
    // The copy is taken before the command trains m, so both runs start from the same weights.
    // Taken later, it would start from trained ones and the comparison would fail.
    auto copy = std::make_shared<TMLPNetwork>(*mlp);
    TBackpropModule reference(copy);
    TKQstructure p = Params(0.8, 0.5);
    int epochs = 2;
    const double error = reference.Train(*data, p, epochs);

    ASSERT_EQ(Run("create BPTrainer alias t network m"), 0);
    ASSERT_EQ(Run("train alias t data d epochs 2"), 1) << Error();
    EXPECT_EQ(Result(), Fixed8(error));
    EXPECT_EQ(Result().size(), Result().find('.') + 9);
    EXPECT_EQ(Weights(*mlp), Weights(*copy));
}

// Each case pairs a tag string with the record that should come of it, then trains one network by
// command and a twin directly with that record. Equal errors and weights show that the tags
// arrived.
TEST_F(TrainingCommands, TrainTagsReachTheRecord) {
    struct Case {
        const char* tags;
        double rate, momentum;
        bool batch;
        double decay;  // 0: none
    };
    // A tag left out takes its default, so the second and third cases expect momentum 0.5, while
    // an explicit "Momentum 0" must stay 0. The reference run gets nothing for "terminating 0.5"
    // and must still match.
    for (const Case& c : {Case{"LearningRate 0.3 Momentum 0.1 mode BATCH", 0.3, 0.1, true, 0.0},
                          Case{"mode pattern terminating 0.5 LearningRate 0.2", 0.2, 0.5, false, 0.0},
                          Case{"decay 0.01 LearningRate 0.4", 0.4, 0.5, false, 0.01},
                          Case{"LearningRate 0.25 mode batch decay 0.02 Momentum 0", 0.25, 0.0, true, 0.02}}) {
        auto net = std::make_shared<TMLPNetwork>(*mlp);
        auto copy = std::make_shared<TMLPNetwork>(*mlp);
        // The aliases are freed for the next case, or its create would meet "already exists". In
        // the first pass there is nothing to remove.
        interp.Remove("n");
        interp.Remove("t");
        interp.Register("n", net, TYPE_MLP);
        ASSERT_EQ(Run("create BPTrainer alias t network n"), 0);
        TBackpropModule reference(copy);
        TKQstructure p = Record(c.rate, c.momentum, c.batch, c.decay);
        int epochs = 3;
        const double error = reference.Train(*data, p, epochs);
        ASSERT_EQ(Run(std::string("train alias t data d epochs 3 ") + c.tags), 1) << c.tags << ": " << Error();
        EXPECT_EQ(Result(), Fixed8(error)) << c.tags;
        EXPECT_EQ(Weights(*net), Weights(*copy)) << c.tags;
    }
}

// Rates below the six decimals of the record's text train with their own
// value: the same weights as a trainer given the doubles, other weights than
// with the rate, momentum or decay at 0.
TEST_F(TrainingCommands, RatesBelowSixDecimalsTrain) {
    struct Case {
        const char* tags;
        double rate, momentum, decay;  // decay 0: none
        const char* zeroTags;          // the tiny value set to 0
    };
    // As text with six decimals, 1e-7 and 4e-7 both become "0.000000", so a command that went
    // through the text would train with 0.
    for (const Case& c : {Case{"LearningRate 0.0000001", 1e-7, 0.5, 0.0, "LearningRate 0"},
                          Case{"LearningRate 0.3 Momentum 0.0000004", 0.3, 4e-7, 0.0, "LearningRate 0.3 Momentum 0"},
                          Case{"LearningRate 0.3 decay 0.0000004", 0.3, 0.5, 4e-7, "LearningRate 0.3 decay 0"}}) {
        auto net = std::make_shared<TMLPNetwork>(*mlp);
        auto zero = std::make_shared<TMLPNetwork>(*mlp);
        auto copy = std::make_shared<TMLPNetwork>(*mlp);
        for (const char* alias : {"n", "z", "t", "u"}) interp.Remove(alias);
        interp.Register("n", net, TYPE_MLP);
        interp.Register("z", zero, TYPE_MLP);
        ASSERT_EQ(Run("create BPTrainer alias t network n"), 0);
        ASSERT_EQ(Run("create BPTrainer alias u network z"), 0);
        TBackpropModule reference(copy);
        TKQstructure p = Record(c.rate, c.momentum, false, c.decay);
        int epochs = 3;
        const double error = reference.Train(*data, p, epochs);
        ASSERT_EQ(Run(std::string("train alias t data d epochs 3 ") + c.tags), 1) << c.tags << ": " << Error();
        EXPECT_EQ(Result(), Fixed8(error)) << c.tags;
        EXPECT_EQ(Weights(*net), Weights(*copy)) << c.tags;
        ASSERT_EQ(Run(std::string("train alias u data d epochs 3 ") + c.zeroTags), 1) << c.zeroTags << ": " << Error();
        // Equality with copy alone would also hold if both runs had lost the tiny value. The
        // difference from the zero run shows that it had an effect.
        EXPECT_NE(Weights(*net), Weights(*zero)) << c.tags;
    }
}

// Nerix back-propagation trains without forgetting: "decay" is ignored.
TEST_F(TrainingCommands, DecayIsIgnoredByNerixBackPropagation) {
    auto copy = std::make_shared<TNerix>(*nerix);
    TNerixBP reference(copy);
    TKQstructure p = Params(0.8, 0.5);
    int epochs = 2;
    const double error = reference.Train(*data, p, epochs);
    ASSERT_EQ(Run("create BPTrainer alias t network x"), 0);
    ASSERT_EQ(Run("train alias t data d epochs 2 decay 0.01"), 1) << Error();
    EXPECT_EQ(Result(), Fixed8(error));
    EXPECT_EQ(Weights(*nerix), Weights(*copy));
}

TEST_F(TrainingCommands, TrainRefusals) {
    ASSERT_EQ(Run("create BPTrainer alias t network m"), 0);
    const std::vector<double> before = Weights(*mlp);
    ExpectRefusals({
        {"train data d epochs 1", "tag alias not found"},
        {"train alias map data d epochs 1", "map is a reserved word"},
        {"train alias q data d epochs 1", "q does not exist"},
        {"train alias d data d epochs 1", "d is not a training object"},
        {"train alias m data d epochs 1", "m is not a training object"},
        {"train alias t epochs 1", "tag data not found"},
        {"train alias t data Query epochs 1", "Query is a reserved word"},
        {"train alias t data q epochs 1", "q does not exist"},
        {"train alias t data m epochs 1", "m is not of type data"},
        {"train alias t data d", "tag epochs not found"},
    });
    // Sets that do not fit are refused by the trainer, before any weight changes.
    for (const char* line : {"train alias t data e epochs 1", "train alias t data w epochs 1"}) {
        EXPECT_EQ(Run(line), -1) << line;
        EXPECT_NE(Error().find("TBackpropModule::TrainEpoch"), std::string::npos) << Error();
    }
    // Forgetting with a learning rate of 0.
    EXPECT_EQ(Run("train alias t data d epochs 1 LearningRate 0 decay 0.01"), -1);
    EXPECT_EQ(Error(), "LWF weight penalty with a learning rate of 0 Bad Parameter TBackpropModule::TrainEpoch");
    EXPECT_EQ(Weights(*mlp), before);
}

// The trainer borrows its network: destroying the network is never refused,
// and the trainer then fails clearly, also when a new network takes the alias.
TEST_F(TrainingCommands, TrainerOfADestroyedNetwork) {
    ASSERT_EQ(Run("create BPTrainer alias t network m"), 0);
    // The fixture's pointer has to go first; while it held the network, destroying the alias would
    // not end the network's life and the trainer could go on.
    mlp.reset();
    ASSERT_EQ(Run("destroy m"), 0);
    EXPECT_EQ(Run("train alias t data d epochs 1"), -1);
    EXPECT_EQ(Error(), "The network of this trainer has been destroyed Bad Parameter TBackpropModule::TrainEpoch");
    // A network of the same shape now sits under the old alias. The trainer is bound to the object
    // it was given and not to the name, so it still fails, yet it can be destroyed.
    interp.Register("m", std::make_shared<TMLPNetwork>(3, std::vector<int>{2, 3, 1}, true), TYPE_MLP);
    EXPECT_EQ(Run("train alias t data d epochs 1"), -1);
    ASSERT_EQ(Run("destroy t"), 0);

    ASSERT_EQ(Run("create KohonenTrainer alias kt network k"), 0);
    map.reset();
    ASSERT_EQ(Run("destroy k"), 0);
    EXPECT_EQ(Run("train alias kt data d epochs 1 LearningRate 0.1 neighbourhood {1, 1}"), -1);
    EXPECT_FALSE(Error().empty());
}

TEST_F(TrainingCommands, LWFTrainerTrainsItsOwnCopy) {
    // x must keep these weights through three epochs, because the trainer works on a copy of its
    // own. BPTrainer differs here, as it trains the registered network itself.
    const std::vector<double> before = Weights(*nerix);
    ASSERT_EQ(Run("create LWFTrainer alias l network x"), 0) << Error();
    ASSERT_EQ(Run("query classof l"), 1);
    EXPECT_EQ(Result(), "NerixLWF");
    ASSERT_EQ(Run("train alias l data d epochs 3 decay 0.01 LearningRate 0.5"), 1) << Error();
    EXPECT_EQ(Weights(*nerix), before);
    // Destroying the network it was made from does not matter to it.
    nerix.reset();
    ASSERT_EQ(Run("destroy x"), 0);
    ASSERT_EQ(Run("train alias l data d epochs 1 decay 0.01"), 1) << Error();
    ASSERT_EQ(Run("gettrained source l destination n"), 0) << Error();
    ASSERT_EQ(Run("query classof n"), 1);
    EXPECT_EQ(Result(), "Nerix");
    const TRegistryNode* n = interp.Find("n");
    ASSERT_NE(n, nullptr);
    auto trained = n->Get<TNerix>();
    EXPECT_EQ(trained->GetNumWeights(0), trained->GetNumWeights(1));  // centres trainable again
    EXPECT_NE(Weights(*trained), before);
    ASSERT_EQ(Run("destroy l"), 0);
    EXPECT_TRUE(interp.Seek("n"));  // independent of the trainer
}

// The texts are pinned per command: a missing alias reads "tag alias not found" here but "cannot
// find alias tag" for BPTrainer. m exists and is refused for its kind.
TEST_F(TrainingCommands, CreateLWFTrainerRefusals) {
    ExpectRefusals({
        {"create LWFTrainer network x", "tag alias not found"},
        {"create LWFTrainer alias Save network x", "Save is a reserved word"},
        {"create LWFTrainer alias d network x", "d already exists"},
        {"create LWFTrainer alias l", "tag network not found"},
        {"create LWFTrainer alias l network label", "label is a reserved word"},
        {"create LWFTrainer alias l network q", "q does not exist"},
        {"create LWFTrainer alias l network m", "object m is not of type Nerix"},
    });
}

// A BP trainer is refused in the same words as a data set, its result being already in the network
// it trains. D is taken because d is registered and case does not count.
TEST_F(TrainingCommands, GettrainedRefusals) {
    ASSERT_EQ(Run("create BPTrainer alias t network m"), 0);
    ASSERT_EQ(Run("create LWFTrainer alias l network x"), 0);
    ExpectRefusals({
        {"gettrained destination n", "tag source not found"},
        {"gettrained source output destination n", "output is a reserved word"},
        {"gettrained source q destination n", "q does not exist"},
        {"gettrained source l", "tag destination not found"},
        {"gettrained source l destination input", "input is a reserved word"},
        {"gettrained source l destination D", "D already exists"},
        {"gettrained source t destination n", "cannot gettrained from this type of object"},
        {"gettrained source d destination n", "cannot gettrained from this type of object"},
    });
}

TEST_F(TrainingCommands, KohonenTrainerRepliesOKAndWritesItsEpochs) {
    ExpectRefusals({
        {"create KohonenTrainer network k", "tag alias not found"},
        {"create KohonenTrainer alias kt", "tag network not found"},
        {"create KohonenTrainer alias kt network q", "q does not exist"},
        {"create KohonenTrainer alias kt network m", "m is not a Kohonen network"},
    });
    ASSERT_EQ(Run("create KohonenTrainer alias kt network k"), 0) << Error();
    const std::vector<double> before = Weights(*map);
    ExpectRefusals({
        {"train alias kt data d LearningRate 0.1 neighbourhood {2, 2}", "tag epochs not found"},
        {"train alias kt data d epochs 5 neighbourhood {2, 2}", "tag LearningRate not found"},
        {"train alias kt data d epochs 5 LearningRate 0.1", "tag Neighbourhood not found"},
        {"train alias kt data d epochs 5 LearningRate 0.1 neighbourhood 2", "bad array format for tag neighbourhood"},
    });
    EXPECT_EQ(Weights(*map), before);
    // A marker is put in the result text first, so that a reply of any kind from train would show
    // by replacing it.
    interp.SetResultText("earlier");
    ::testing::internal::CaptureStderr();
    const int rc = Run("train alias kt data d epochs 5 LearningRate 0.1 neighbourhood {2, 2}");
    // The capture ends before the first ASSERT; a failed one would return from the test with
    // stderr still captured.
    const std::string progress = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(rc, 0) << Error();
    EXPECT_EQ(progress, "0 1 2 3 4 ");
    EXPECT_EQ(Result(), "earlier");  // no result text
    EXPECT_NE(Weights(*map), before);
}

} // namespace
