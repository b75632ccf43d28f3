// The trainer parameter record: keywords, defaults and refusals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/training/TrainParams.h"

namespace nimbrel {
namespace {

// The word given becomes the head of the new record, which is where a penalty's kind stands. The
// pointer is unique because the callers hand the record over to SetStructure by move.
std::unique_ptr<TKQstructure> Sub(const char* head) { return std::make_unique<TKQstructure>(head); }

TEST(TrainParams, DefaultsAndTheNonePenaltyAddedToTheRecord) {
    TKQstructure p("Params");
    const TEpochParams ep = TEpochParams::Read(p, "test");
    EXPECT_FALSE(ep.batch);
    EXPECT_EQ(ep.errorKind, ERROR_MEANSQUARED);
    EXPECT_EQ(ep.penaltyScale, 1.0);
    EXPECT_FALSE(ep.penalty.Active());
    EXPECT_EQ(ReadThreshold(p), 0.0);
    // Read itself puts this entry into the record it is given, so the look-up has to come after
    // Read and the record cannot be const.
    ASSERT_NE(p.Find("WEIGHTPENALTY"), nullptr);
    EXPECT_EQ(p.Find("WEIGHTPENALTY")->Head(), "NONE");
}

TEST(TrainParams, KeywordsAndWordsInAnyCase) {
    TKQstructure p("Params");
    p.SetString("batch", "True");
    p.SetString("ErrorFunction", "crossEntropy");
    p.SetDouble("learningrate", 0.25);
    p.SetDouble("Threshold", 0.5);
    auto quad = Sub("quadpenalty");
    quad->SetDouble("Epsilon1", 0.5);
    p.SetStructure("WeightPenalty", std::move(quad));
    const TEpochParams ep = TEpochParams::Read(p, "test");
    EXPECT_TRUE(ep.batch);
    EXPECT_EQ(ep.errorKind, ERROR_CROSSENTROPY);
    // The penalty scale is the record's learning rate, here 0.25; the 1.0 of the test above is
    // what a record without a rate gives.
    EXPECT_EQ(ep.penaltyScale, 0.25);
    EXPECT_EQ(ReadThreshold(p), 0.5);
    EXPECT_EQ(ep.penalty.kind, TPenalty::Quad);
    EXPECT_EQ(ep.penalty.epsilon1, 0.5);
    EXPECT_EQ(ep.penalty.epsilon2, 0.0);  // defaults of the fields not given
    EXPECT_EQ(ep.penalty.beta, 1.0);
    EXPECT_EQ(p.Count(), 5);  // nothing added: the record had its penalty
}

TEST(TrainParams, OnlyTheWordTrueSelectsBatchMode) {
    // These words are read as batch off and not refused, unlike an unknown error function or
    // penalty.
    for (const char* word : {"yes", "1", "on", "false"}) {
        TKQstructure p("Params");
        p.SetString("BATCH", word);
        EXPECT_FALSE(TEpochParams::Read(p, "test").batch) << word;
    }
}

TEST(TrainParams, RefusesWhatTheTrainersCannotRun) {
    // fill puts the settings under test into an otherwise empty record, so the refusal can come
    // from nothing else.
    struct Case {
        const char* name;
        std::function<void(TKQstructure&)> fill;
    };
    const std::vector<Case> cases = {
        {"unknown error function", [](TKQstructure& p) { p.SetString("ERRORFUNCTION", "ABSOLUTE"); }},
        {"unknown penalty", [](TKQstructure& p) { p.SetStructure("WEIGHTPENALTY", Sub("L2")); }},
        {"LWF without forgetting rate",
         [](TKQstructure& p) {
             auto lwf = Sub("LWF");
             lwf->SetDouble("LEARNINGRATE", 0.5);
             p.SetStructure("WEIGHTPENALTY", std::move(lwf));
         }},
        {"LWF with a learning rate of 0",
         [](TKQstructure& p) {
             // The LWF penalty term divides the forgetting rate by the learning rate, as
             // ReferenceTrainer::Penalty does, so a rate of 0 has no usable quotient and must be
             // refused before training.
             p.SetDouble("LEARNINGRATE", 0.0);
             auto lwf = Sub("lwf");
             lwf->SetDouble("FORGETTINGRATE", 0.01);
             lwf->SetDouble("LEARNINGRATE", 0.0);
             p.SetStructure("WEIGHTPENALTY", std::move(lwf));
         }},
        {"LWF with a learning rate given as the text 0.000000",
         [](TKQstructure& p) {
             // Set as text, the zero has to be recognised by its value: a check on numeric entries
             // alone would let it through.
             p.SetString("LEARNINGRATE", "0.000000");
             auto lwf = Sub("LWF");
             lwf->SetDouble("FORGETTINGRATE", 0.01);
             lwf->SetString("LEARNINGRATE", "0.000000");
             p.SetStructure("WEIGHTPENALTY", std::move(lwf));
         }},
    };
    for (const Case& c : cases) {
        TKQstructure p("Params");
        c.fill(p);
        EXPECT_THROW(TEpochParams::Read(p, "test"), TException) << c.name;
    }
}

// Rates below the six decimals of the record's text are read as they were set.
TEST(TrainParams, LWFPenaltyReadsBothRates) {
    // The second pair is the hard one: 1e-7 written with six decimals is 0.000000, the very text
    // refused as zero above. The exact comparisons below hold only if the number is taken as set,
    // without a detour through that text.
    for (const auto& [rate, forgetting] : {std::pair{0.5, 0.01}, std::pair{1e-7, 4e-7}}) {
        TKQstructure p("Params");
        p.SetDouble("LEARNINGRATE", rate);
        auto lwf = Sub("LWF");
        lwf->SetDouble("ForgettingRate", forgetting);
        lwf->SetDouble("LearningRate", rate);
        p.SetStructure("WEIGHTPENALTY", std::move(lwf));
        const TEpochParams ep = TEpochParams::Read(p, "test");
        EXPECT_EQ(ep.penalty.kind, TPenalty::LWF);
        EXPECT_EQ(ep.penalty.forgetting, forgetting);
        EXPECT_EQ(ep.penalty.rate, rate);
        EXPECT_EQ(ep.penaltyScale, rate);
    }
}

} // namespace
} // namespace nimbrel
