// Brask, Dovel and Gallix run as programs; each result is compared with the
// same job done in this process with the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <utility>
#include <sstream>

#include "nbcore/base/Random.h"
#include "nbcore/bfgs/BFGSModule.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rules/TRuleFile.h"
#include "nbcore/training/TNerixLWF.h"
#include "tools/ToolTestUtil.h"
#include "tools/common/TrainerTool.h"

namespace nimbrel::testing {
namespace {

// A fresh stream prints six significant digits, the form in which Dovel's last line gives the
// error; std::to_string would print six decimals and the texts would differ.
std::string Text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// ---- records and settings

TEST(TrainerSettings, ReadAndChecked) {
    // Batch is given twice, and #Features stands before the list it counts; both matter to the
    // checks below. DestinationFile and Momentum are left out so that their defaults show.
    std::istringstream in("WeightFile = a.wgt TrainingFile = d.dat Epochs = 7 #Features = 2 Features = 3 0 "
                          "LearningRate = 0.25 Batch = TRUE Batch = false ForgettingRate = 0.0000001");
    TTrainerSettings s = ReadTrainerSettings(TTrainerTool::Gallix, in, "p.txt");
    EXPECT_EQ(s.weightFile, "a.wgt");
    EXPECT_EQ(s.destinationFile, "trained.wgt");
    EXPECT_EQ(s.epochs, 7);
    EXPECT_EQ(s.features, (std::vector<int32_t>{3, 0}));
    // The later Batch = false does not clear the flag that Batch = TRUE has set. ErrorFunction
    // behaves otherwise: there the last entry holds.
    EXPECT_TRUE(s.batch);
    EXPECT_EQ(CheckTrainerSettings(s), nullptr);

    auto r = GallixRecord(s);
    EXPECT_EQ(r->Head(), "Params");
    EXPECT_EQ(r->DerefThrow("LEARNINGRATE").Head(), "0.250000");
    // Momentum is found here by its lower-case name and further down as MOMENTUM, so the lookup
    // must ignore case. The value is the default 0.5, as the text has no such entry.
    EXPECT_EQ(r->DerefThrow("momentum").Head(), "0.500000");
    EXPECT_EQ(r->DerefThrow("BATCH").Head(), "true");
    const TKQstructure& p = r->DerefThrow("WEIGHTPENALTY");
    EXPECT_EQ(p.Head(), "LWF");
    EXPECT_EQ(p.DerefThrow("FORGETTINGRATE").Head(), "0.000000");  // six decimals
    // The learning rate stands in the record twice, at the top and inside WEIGHTPENALTY; both must
    // follow the one setting.
    EXPECT_EQ(p.DerefThrow("LEARNINGRATE").Head(), "0.250000");
    // The trainer is handed the decimals as written, not their floats.
    EXPECT_EQ(p.DerefThrow("FORGETTINGRATE").Number(), 0.0000001);
    EXPECT_EQ(r->DerefThrow("MOMENTUM").Number(), 0.5);

    s.batch = false;
    // With batch off the field is left out of the record, not written as false, so Find gives
    // null.
    EXPECT_EQ(GallixRecord(s)->Find("BATCH"), nullptr);

    // Dovel knows ErrorFunction and no Gallix keyword.
    std::istringstream dovel("ErrorFunction = crossentropy LearningRate = 0.1");
    TTrainerSettings d = ReadTrainerSettings(TTrainerTool::Dovel, dovel, "p.txt");
    // LearningRate = 0.1 is no entry to Dovel, so the setting keeps its default.
    EXPECT_EQ(d.learningRate.written, 0.5);
    // The word goes into the record in the case in which it was written; without an entry the
    // field is still there, with an empty head.
    EXPECT_EQ(DovelRecord(d)->DerefThrow("ERRORFUNCTION").Head(), "crossentropy");
    EXPECT_EQ(DovelRecord(TTrainerSettings{})->DerefThrow("ERRORFUNCTION").Head(), "");

    struct Case {
        const char* text;
        const char* message;
    };
    // Zero epochs count as not given, while a negative number passes. The count of features must
    // stand before the list: "Features = 1 2 #Features = 2" is refused although both say two. A
    // count of 3 with two features fails as well, but a count of 0 lets the list 1 2 pass.
    const Case cases[] = {
        {"TrainingFile = d Epochs = 1", "No weight file specified"},
        {"WeightFile = w Epochs = 1", "No training file specified"},
        {"WeightFile = w TrainingFile = d", "Number of epochs not specified"},
        {"WeightFile = w TrainingFile = d Epochs = 0", "Number of epochs not specified"},
        {"WeightFile = w TrainingFile = d Epochs = -4", nullptr},
        {"WeightFile = w TrainingFile = d Epochs = 1 #Features = -1", "Invalid # Features specified"},
        {"WeightFile = w TrainingFile = d Epochs = 1 Features = 1 2 #Features = 2", "Invalid Features list specified"},
        {"WeightFile = w TrainingFile = d Epochs = 1 #Features = 3 Features = 1 2", "Invalid Features list specified"},
        {"WeightFile = w TrainingFile = d Epochs = 1 #Features = 0 Features = 1 2", nullptr},
    };
    for (const Case& c : cases) {
        std::istringstream text(c.text);
        // The settings are a temporary that is gone when the message is compared, so the message
        // must not point into them.
        const char* got = CheckTrainerSettings(ReadTrainerSettings(TTrainerTool::Dovel, text, "p.txt"));
        // EXPECT_STREQ takes a null pointer as equal to another null and to no text, so accepted
        // and refused cases share this line.
        EXPECT_STREQ(got, c.message) << c.text;
    }
}

// ---- Brask

class BraskTest : public ToolTest {};

TEST_F(BraskTest, BuildsTheNetworkOfTheRules) {
    RunResult r = Run("Brask", {TestData("brask.rul"), "b.wgt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    auto net = ReadNetwork(Path("b.wgt"));
    // ReadNetwork returns the base type, and the cast tells whether the file holds a Nerix
    // network. The pointer is still owned by net, which must outlive it.
    auto* nerix = dynamic_cast<TNerix*>(net.get());
    ASSERT_NE(nerix, nullptr);

    std::ifstream file(TestData("brask.rul"));
    TRuleFile reader;
    auto rules = reader.LoadRules(file);
    // The same rules are turned into a network in this process, and the two zeros must match what
    // the tool passes, or the weight layers would differ.
    auto expected = TNetRule::InsertRENet(*rules, 0.0, 0.0);
    for (int layer = 1; layer <= 4; ++layer)
        EXPECT_EQ(nerix->GetWeightLayer(layer), expected->GetWeightLayer(layer)) << layer;
    // Temp is Hot (condition 2) to rule 0; not Wind is Gusty (condition 4) to rule 1.
    EXPECT_EQ(nerix->GetWeightValue(2, 2, 0), 0.75);
    // Conditions are counted across the inputs: Temp's three functions take 0 to 2, so Wind starts
    // at 3 and Gusty is 4. The rule says "not <Wind is Gusty 0.5>", and the negation turns the
    // weight into -0.5.
    EXPECT_EQ(nerix->GetWeightValue(2, 4, 1), -0.5);
    EXPECT_EQ(nerix->GetWeightValue(3, 0, 1), 0.9);
    EXPECT_EQ(nerix->GetWeightValue(2, 0, 0), 0.0);  // no rule names it
}

TEST_F(BraskTest, Refusals) {
    RunResult r = Run("Brask", {TestData("brask.rul")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Usage: Brask RuleFile NerixFile\n");

    r = Run("Brask", {"absent.rul", "b.wgt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unable to open rule file absent.rul\n");
    // A directory must give the same message as an absent file, although opening one for reading
    // can succeed on Linux.
    r = Run("Brask", {Dir().string(), "b.wgt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unable to open rule file " + Dir().string() + "\n");

    r = Run("Brask", {TestData("brask_nomf.rul"), "b.wgt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "NumberOfMF must be > 0\nBad File Data\nTFuzzyMFFiler::LoadMFList\n");
    EXPECT_FALSE(Exists(Path("b.wgt")));

    // Refused before anything is written: a set without functions (whatever
    // the rules say of it), a double negation.
    const std::string good = Read(TestData("brask.rul"));
    // Changes the first match only, so a longer search text is needed to reach a later set with
    // the same count. A text that is not found fails the test, as the unchanged rules would
    // otherwise be run as a bad case. It uses EXPECT because ASSERT cannot stand in a lambda that
    // returns a value.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string noMF = "NumberOfMF must be > 0\nBad File Data\nTFuzzyMFFiler::LoadMFList\n";
    const struct {
        std::string text, err;
    } bad[] = {
        {edited("[NumberOfMF = 3]", "[NumberOfMF = 0]"), noMF},  // Temp, which the rules use
        {edited("[NumberOfMF = 3]", "[NumberOfMF = -3]"), noMF},
        {edited("[NumberOfMF = 2]\n[~MFSetInfo]\n\n[MF]\n[Name=Low", "[NumberOfMF = 0]\n[~MFSetInfo]\n\n[MF]\n[Name=Low"),
         noMF},
        {edited("if <Temp is Cold 1> and not <Wind is Gusty 0.5>", "if not not <Temp is Cold 0.2>"),
         "Antecedent too deep\nBad Rule Set\nTNetRule::InsertRENet\n"},
    };
    for (const auto& c : bad) {
        Write("bad.rul", c.text);
        r = Run("Brask", {"bad.rul", "b.wgt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // No run in this test may succeed: b.wgt is shared by them all, and one that was written
        // would make the later checks fail too.
        EXPECT_FALSE(Exists(Path("b.wgt")));
    }

    // A fault of the tag syntax is reported on the standard output.
    Write("broken.rul", "[FormatVersion = 1.0]\n[FuzzyRules]\n[RuleType = RENet]\n[MFList]\n[Oops]\n");
    r = Run("Brask", {"broken.rul", "b.wgt"});
    EXPECT_EQ(r.status, 1);
    // Just the presence of a message is checked here, not its words.
    EXPECT_NE(r.out, "");
    EXPECT_FALSE(Exists(Path("b.wgt")));

    // The rules are good this time, so the fault comes from writing into a directory that does not
    // exist.
    r = Run("Brask", {TestData("brask.rul"), "nodir/b.wgt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
}

// ---- Dovel and Gallix

class TrainerToolTest : public ToolTest {
protected:
    // The base class is set up first, since the files below are written under Path. The network
    // has two inputs with 3 and 2 functions, five rules and one output, and the data sets must
    // keep to that shape.
    void SetUp() override {
        ToolTest::SetUp();
        const int mf[] = {3, 2}, omf[] = {3};
        TNerix net(2, mf, 5, omf, 1);
        // The seed must be set before Initialise draws the weights, so that n.wgt is the same in
        // every test and on every run.
        SRand(21);
        net.Initialise(-1.0, 1.0);
        WriteNetwork(Path("n.wgt"), net);
        std::vector<std::vector<double>> rows, wide;
        for (int i = 0; i < 12; ++i) {
            // The twelve rows form a grid: a runs through 0, 1/3, 2/3 and 1 while b, by the
            // integer division i / 4, takes 0, 0.5 and 1. Row 7 gives a = 1, b = 0.5 and the
            // target 0.2 + 0.6 * 0.5 = 0.5. Targets stay between 0.2 and 0.8.
            const double a = (i % 4) / 3.0, b = (i / 4) / 2.0, t = 0.2 + 0.6 * a * b;
            rows.push_back({a, b, t});
            // Columns 1 and 2 hold other numbers, so a wrong selection of features would change
            // the training.
            wide.push_back({b, 0.5, 0.1 * i, a, t});  // columns 3 and 0 are a and b
        }
        WriteSet(Path("d.dat"), *MakeSet(2, 1, rows));
        WriteSet(Path("wide.dat"), *MakeSet(4, 1, wide));
    }

    // The network as the tools read it.
    std::shared_ptr<TNerix> Network() const {
        // The file is read anew at each call, so training one copy leaves the next one as it was.
        auto net = ReadNetwork(Path("n.wgt"));
        // The shared pointer takes over the network from release. This relies on n.wgt holding a
        // Nerix network, for which the cast cannot fail.
        return std::shared_ptr<TNerix>(dynamic_cast<TNerix*>(net.release()));
    }

    // What Dovel should print and the network it should write, done here.
    std::string DovelHere(const char* errorFunction, int epochs, const std::string& data,
                          const std::vector<int32_t>& features, const std::string& save) const {
        auto net = Network();
        auto set = ReadSet(Path(data));
        // The selection must be made before training. With an empty list it is not touched, and
        // the set's own input columns are used.
        if (!features.empty()) set->SetInputSelection(features);
        TNerixBFGS trainer(net);
        std::ostringstream out;
        // Progress goes to the same stream as the last line, because the tool's standard output
        // holds both and is compared as one text.
        trainer.SetProgress(&out);
        TKQstructure record("Params");
        record.SetString("ErrorFunction", errorFunction);
        int iterations = epochs;
        // Train stands in a statement of its own so that its progress lines are in the stream
        // before the closing line. The count in that line is taken from iterations after the call,
        // not from epochs.
        const double e = trainer.Train(*set, record, iterations);
        out << iterations << ' ' << e << '\n';
        WriteNetwork(Path(save), *net);
        return out.str();
    }

    // Prints one line for each epoch, counted from 1. With a negative number of epochs the loop
    // does not run, the text stays empty and the network is still saved.
    std::string GallixHere(const TTrainerSettings& s, const std::string& save) const {
        auto net = Network();
        auto set = ReadSet(Path("d.dat"));
        auto record = GallixRecord(s);
        TNerixLWF trainer(*net);
        std::ostringstream out;
        for (int i = 1; i <= s.epochs; ++i) out << i << ' ' << trainer.TrainEpoch(*set, *record) << '\n';
        // The result is asked of the trainer and not taken from net, unlike in DovelHere, where
        // the network handed to the trainer is the one saved.
        WriteNetwork(Path(save), *trainer.GetTrained());
        return out.str();
    }
};

TEST_F(TrainerToolTest, DovelTrainsWithBFGS) {
    Write("p.txt", "WeightFile = n.wgt\nTrainingFile = d.dat\nEpochs = 6\n");
    RunResult r = Run("Dovel", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, DovelHere("", 6, "d.dat", {}, "expected.wgt"));
    // A search from position 0 with rfind can match at the start alone, so this checks how the
    // output begins.
    EXPECT_EQ(r.out.rfind("Iteration 1:  Error = ", 0), 0u) << r.out;
    EXPECT_EQ(Read(Path("trained.wgt")), Read(Path("expected.wgt")));
    // Without this check the test would also pass if the tool and the library both left the
    // network untrained.
    EXPECT_NE(Read(Path("trained.wgt")), Read(Path("n.wgt")));
}

TEST_F(TrainerToolTest, DovelCrossEntropySelectedFeaturesAndNoIteration) {
    // wide.dat has four input columns for a network with two inputs, so it fits through the
    // selection alone. The order counts: 3 then 0 gives a then b, as in d.dat.
    Write("p.txt", "WeightFile = n.wgt TrainingFile = wide.dat Epochs = 4 ErrorFunction = CROSSENTROPY "
                   "#Features = 2 Features = 3 0 DestinationFile = out.wgt");
    RunResult r = Run("Dovel", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.out, DovelHere("CROSSENTROPY", 4, "wide.dat", {3, 0}, "expected.wgt"));
    EXPECT_EQ(Read(Path("out.wgt")), Read(Path("expected.wgt")));
    // The same rows in the plain layout train the same way.
    EXPECT_EQ(r.out, DovelHere("CROSSENTROPY", 4, "d.dat", {}, "plain.wgt"));

    // A negative limit passes the check and runs nothing: the count and the error at the start.
    Write("p.txt", "WeightFile = n.wgt TrainingFile = d.dat Epochs = -2");
    r = Run("Dovel", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    double start = 0.0;
    auto set = ReadSet(Path("d.dat"));
    // The error of the untrained network comes back through start; the tool must print that number
    // behind the -2.
    Network()->RecallOutputOnly(set.get(), start);
    EXPECT_EQ(r.out, "-2 " + Text(start) + "\n");
    // The comparison is with a copy that was read and saved again, as the tool's is, since that
    // need not give the bytes of n.wgt.
    WriteNetwork(Path("resaved.wgt"), *Network());
    EXPECT_EQ(Read(Path("trained.wgt")), Read(Path("resaved.wgt")));
}

// A rate reaches Gallix's record as the decimal that was written; the float
// the file means is kept beside it. The record's text keeps six decimals.
TEST(TrainerSettings, RatesReachTheRecordAsWritten) {
    struct Case {
        const char* word;
        double written;
        const char* text;
        bool sixDecimals;  // the six-decimal text reads back as the number written
    };
    // At six decimals 1e-7 becomes 0.000000 and 0.123456789 becomes 0.123457, so neither reads
    // back as written. Minus zero compares equal to 0.0, yet its text keeps the sign.
    const Case cases[] = {
        {"0.1", 0.1, "0.100000", true},           {"0.005", 0.005, "0.005000", true},
        {"0.3", 0.3, "0.300000", true},           {"1e-7", 1e-7, "0.000000", false},
        {"0.123456789", 0.123456789, "0.123457", false}, {"2.5", 2.5, "2.500000", true},
        {"0", 0.0, "0.000000", true},             {"-0", 0.0, "-0.000000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string w = c.word;
        // One word serves all three rates, so a single expected value holds for the settings and
        // for the four fields of the record.
        std::istringstream in("LearningRate = " + w + " Momentum = " + w + " ForgettingRate = " + w);
        const TTrainerSettings s = ReadTrainerSettings(TTrainerTool::Gallix, in, "p.txt");
        for (const TParamReal* rate : {&s.learningRate, &s.momentum, &s.forgettingRate}) {
            EXPECT_EQ(rate->written, c.written);
            // The float is rounded: for 0.1 it is about 0.1000000015, which is why the record must
            // take its number from written.
            EXPECT_EQ(rate->value, static_cast<float>(c.written));
        }
        const auto r = GallixRecord(s);
        // This reference and the field pointers below point into the record, so r must live until
        // the loop is done.
        const TKQstructure& lwf = r->DerefThrow("WEIGHTPENALTY");
        for (const TKQstructure* field : {&r->DerefThrow("LEARNINGRATE"), &r->DerefThrow("MOMENTUM"),
                                          &lwf.DerefThrow("FORGETTINGRATE"), &lwf.DerefThrow("LEARNINGRATE")}) {
            EXPECT_EQ(field->Number(), c.written);
            EXPECT_EQ(field->Head(), c.text);
            // Rates of six decimals or fewer reach the trainer as the six-decimal
            // text did, so the tool trains as it always did.
            if (c.sixDecimals) {
                // Compared as doubles without tolerance: for 0.005 the text 0.005000 parses to the
                // very same number.
                EXPECT_EQ(field->Number(), str2doubleThrow(field->Head()));
            }
        }
    }
    // The defaults are the decimals 0.5, 0.5 and 0.005.
    const auto r = GallixRecord(TTrainerSettings{});
    EXPECT_EQ(r->DerefThrow("LEARNINGRATE").Number(), 0.5);
    EXPECT_EQ(r->DerefThrow("WEIGHTPENALTY").DerefThrow("FORGETTINGRATE").Number(), 0.005);
}

// Every ErrorFunction word but CROSSENTROPY trains on the mean squared error;
// a word that is neither keyword is told, so that a typo is seen.
TEST(TrainerSettings, ErrorFunctionWordsOtherThanTheKeywordsAreWarnedOf) {
    struct Case {
        const char* text;
        std::string warning;
    };
    // The warning carries no line end; the tool adds it, as the run of Dovel below expects.
    const std::string rest = " is neither CROSSENTROPY nor MEANSQUAREDERROR; training on the mean squared error";
    const Case cases[] = {
        {"", ""},
        {"ErrorFunction = CROSSENTROPY", ""},
        {"ErrorFunction = crossEntropy", ""},
        {"ErrorFunction = MEANSQUAREDERROR", ""},
        {"ErrorFunction = meansquarederror", ""},
        {"ErrorFunction = MSE", "Warning: ErrorFunction MSE" + rest},
        {"ErrorFunction = CROSSENTROPYY", "Warning: ErrorFunction CROSSENTROPYY" + rest},
        {"ErrorFunction = MSE ErrorFunction = CrossEntropy", ""},  // the last one holds
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        // The whole word is compared without regard to case, so CROSSENTROPYY, which merely begins
        // with a keyword, is warned of. A missing entry gives no warning.
        EXPECT_EQ(ErrorFunctionWarning(ReadTrainerSettings(TTrainerTool::Dovel, in, "p.txt")), c.warning) << c.text;
    }
}

TEST_F(TrainerToolTest, DovelTrainsAnyOtherErrorFunctionWordOnTheMeanSquaredError) {
    // The reference is trained once with an empty word, the default. Both words below must give
    // its output and its network to the byte.
    const std::string plain = DovelHere("", 3, "d.dat", {}, "expected.wgt");
    const struct {
        const char* word;
        std::string err;
    } cases[] = {
        {"MSE", "Warning: ErrorFunction MSE is neither CROSSENTROPY nor MEANSQUAREDERROR; training on the mean "
                "squared error\n"},
        {"MeanSquaredError", ""},
    };
    for (const auto& c : cases) {
        Write("p.txt", std::string("WeightFile = n.wgt TrainingFile = d.dat Epochs = 3 ErrorFunction = ") + c.word);
        RunResult r = Run("Dovel", {"p.txt"});
        ASSERT_EQ(r.status, 0) << c.word << ": " << r.err << r.out;
        // The warning goes to the error stream alone; the status stays 0 and the standard output
        // is that of a run without it.
        EXPECT_EQ(r.err, c.err) << c.word;
        EXPECT_EQ(r.out, plain) << c.word;
        EXPECT_EQ(Read(Path("trained.wgt")), Read(Path("expected.wgt"))) << c.word;
    }
}

TEST_F(TrainerToolTest, GallixTrainsByLearningWithForgetting) {
    Write("p.txt", "WeightFile = n.wgt TrainingFile = d.dat Epochs = 3 ForgettingRate = 0.01");
    RunResult r = Run("Gallix", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    // The learning rate and momentum are left at their defaults here just as in the file, so the
    // two trainings differ in nothing.
    TTrainerSettings s;
    s.epochs = 3;
    s.forgettingRate = 0.01;
    const std::string expected = GallixHere(s, "expected.wgt");
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.out.substr(0, 2), "1 ");
    EXPECT_NE(r.out.find("\n3 "), std::string::npos);
    EXPECT_EQ(Read(Path("trained.wgt")), Read(Path("expected.wgt")));

    // Batch mode trains otherwise.
    Write("p.txt", "WeightFile = n.wgt TrainingFile = d.dat Epochs = 3 ForgettingRate = 0.01 Batch = TRUE "
                   "DestinationFile = batch.wgt");
    r = Run("Gallix", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    s.batch = true;
    EXPECT_EQ(r.out, GallixHere(s, "expected_batch.wgt"));
    // If the tool and the library both ignored the batch flag, the comparison above would still
    // hold; this one would not.
    EXPECT_NE(r.out, expected);
    EXPECT_EQ(Read(Path("batch.wgt")), Read(Path("expected_batch.wgt")));

    // No epoch: the network as it was read, flags included.
    Write("p.txt", "WeightFile = n.wgt TrainingFile = d.dat Epochs = -1");
    // Minus one passes the check of the settings but trains nothing: no line is printed, and the
    // network is written all the same.
    r = Run("Gallix", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.out, "");
    WriteNetwork(Path("resaved.wgt"), *Network());
    EXPECT_EQ(Read(Path("trained.wgt")), Read(Path("resaved.wgt")));
}

// A training whose error stops being a finite number has no result: the
// tool says so, ends with status 1 and writes no network.
TEST_F(TrainerToolTest, DivergedTrainingEndsWithStatusOneAndNoNetwork) {
    // A double ends near 1.8e308, so squaring a difference of about 1e308 overflows to infinity.
    // That is why Dovel already fails at its starting point. The rates of 1e30 in the first case
    // fit a float, so they are accepted and the fault arises in training.
    WriteSet(Path("huge.dat"), *MakeSet(2, 1, {{1e308, -1e308, 1e308}, {-1e308, 1e308, -1e308}}));
    struct Case { const char* tool; const char* parameters; const char* err; } cases[] = {
        {"Gallix", "WeightFile = n.wgt TrainingFile = d.dat Epochs = 5 Momentum = 1e30 LearningRate = 1e30",
         "Training diverged: the error is not a finite number and the network's weights are no longer finite\n"
         "Training Diverged\nTNerixBP::TrainEpoch\n"},
        {"Gallix", "WeightFile = n.wgt TrainingFile = huge.dat Epochs = 2",
         "Training diverged: the error is not a finite number\nTraining Diverged\nTNerixBP::TrainEpoch\n"},
        {"Dovel", "WeightFile = n.wgt TrainingFile = huge.dat Epochs = 2",
         "The error at the starting point is not a finite number\nBad Parameter\nMinimise\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + ": " + c.parameters);
        Write("p.txt", c.parameters);
        RunResult r = Run(c.tool, {"p.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // Epochs with a finite error may have been printed before the fault, so the output need
        // not be empty, but the failed epoch must not show in it.
        EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
        EXPECT_FALSE(std::filesystem::exists(Path("trained.wgt")));
    }
}

TEST_F(TrainerToolTest, RefusalsOfBothTools) {
    // This is a proper network file of another kind, so the refusal comes from the type of network
    // and not from a damaged file.
    TKohonenNetwork map(2, 1, {2});
    WriteNetwork(Path("k.wgt"), map);
    // The two inputs fit the network and the two outputs do not, so the output side of the check
    // is tested by itself.
    WriteSet(Path("two.dat"), *MakeSet(2, 2, {{0.1, 0.2, 0.3, 0.4}}));
    Write("garbage.dat", "this is no data-set file\n");
    // A complete and valid set of entries. A case appends its own, and where an entry is repeated
    // the later one holds, so a single fault is left. The blank at the end keeps the appended word
    // apart.
    const std::string base = "WeightFile = n.wgt TrainingFile = d.dat Epochs = 2 ";
    struct Case {
        std::string text;
        std::string err;  // empty: any message
    };
    // Columns are counted from 0, so the four inputs of wide.dat are 0 to 3 and feature 4 is the
    // first one outside.
    const Case cases[] = {
        {"TrainingFile = d.dat Epochs = 2", "No weight file specified\n"},
        {"WeightFile = n.wgt Epochs = 2", "No training file specified\n"},
        {"WeightFile = n.wgt TrainingFile = d.dat", "Number of epochs not specified\n"},
        {base + "TrainingFile = absent.dat", "Cannot load training file absent.dat\n"},
        {base + "TrainingFile = garbage.dat", ""},
        {base + "WeightFile = k.wgt", "Unknown network type\n\nNetworkFiler::LoadNetwork\n"},
        {base + "TrainingFile = two.dat",
         "The training data do not fit the network: the network has 2 inputs and 1 outputs, the data 2 input and 2 "
         "output columns\n"},
        {base + "TrainingFile = wide.dat",
         "The training data do not fit the network: the network has 2 inputs and 1 outputs, the data 4 input and 1 "
         "output columns\n"},
        {base + "TrainingFile = wide.dat #Features = 2 Features = 0 4", "Feature 4 is not an input column of wide.dat\n"},
        {base + "#Features = 2 Features = 1", "Invalid Features list specified\n"},
        {base + "DestinationFile = nodir/t.wgt", ""},
        // entries that cannot be read: the tool ends before training, on no default
        {base + "DestinationFile=x.wgt",
         "entry DestinationFile written without blanks: DestinationFile=x.wgt (write DestinationFile = value)\n"
         "Bad Parameter File\nTParamFile::Read\n"},
        {base + "Epochs = 2.5", "value 2.5 of entry Epochs is not an integer\nBad Parameter File\nTParamFile::Read\n"},
        {base + "Epochs = many", "value many of entry Epochs is not a number\nBad Parameter File\nTParamFile::Read\n"},
        {base + "#Features = 1 Features = 0.5",
         "value 0.5 of entry Features is not an integer\nBad Parameter File\nTParamFile::Read\n"},
        {base + "TrainingFile =", "entry TrainingFile has no value\nBad Parameter File\nTParamFile::Read\n"},
    };
    // Each tool's own entries.
    const Case dovel[] = {
        {base + "ErrorFunction=CROSSENTROPY",
         "entry ErrorFunction written without blanks: ErrorFunction=CROSSENTROPY (write ErrorFunction = value)\n"
         "Bad Parameter File\nTParamFile::Read\n"},
    };
    // The value 1e50 would fit a double but not a float, which ends near 3.4e38, so it is out of
    // range. A momentum of -0.0000001 is refused although six decimals would show it as -0.000000:
    // the sign is judged on the number, not on its text.
    const Case gallix[] = {
        {base + "LearningRate=0.1",
         "entry LearningRate written without blanks: LearningRate=0.1 (write LearningRate = value)\n"
         "Bad Parameter File\nTParamFile::Read\n"},
        {base + "LearningRate = 1e50", "value 1e50 of entry LearningRate is out of range\nBad Parameter File\nTParamFile::Read\n"},
        {base + "Momentum = nan", "value nan of entry Momentum is not a number\nBad Parameter File\nTParamFile::Read\n"},
        {base + "ForgettingRate = 0.1x",
         "value 0.1x of entry ForgettingRate is not a number\nBad Parameter File\nTParamFile::Read\n"},
        // negative rates, refused as "train" refuses them
        {base + "LearningRate = -0.5", "LearningRate must not be negative\n"},
        {base + "Momentum = -0.5", "Momentum must not be negative\n"},
        {base + "ForgettingRate = -1", "ForgettingRate must not be negative\n"},
        {base + "ForgettingRate = 0.01 Momentum = -0.0000001", "Momentum must not be negative\n"},
    };
    // The two arrays differ in length and so in type; as spans they can stand in one list.
    for (const auto& [tool, own] : {std::pair{"Dovel", std::span<const Case>(dovel)}, std::pair{"Gallix", std::span<const Case>(gallix)}}) {
        for (const Case& c : own) {
            Write("p.txt", c.text);
            RunResult r = Run(tool, {"p.txt"});
            EXPECT_EQ(r.status, 1) << tool << ": " << c.text;
            EXPECT_EQ(r.err, c.err) << tool << ": " << c.text;
            EXPECT_FALSE(Exists(Path("trained.wgt"))) << tool << ": " << c.text;
        }
    }
    // The shared cases must give the same messages, word for word, from both tools.
    for (const char* tool : {"Dovel", "Gallix"}) {
        for (const Case& c : cases) {
            Write("p.txt", c.text);
            RunResult r = Run(tool, {"p.txt"});
            EXPECT_EQ(r.status, 1) << tool << ": " << c.text;
            // An empty err leaves the wording open, but the tool must still say something on one
            // of its two streams.
            if (!c.err.empty())
                EXPECT_EQ(r.err, c.err) << tool << ": " << c.text;
            else
                EXPECT_NE(r.err + r.out, "") << tool << ": " << c.text;
            EXPECT_FALSE(Exists(Path("trained.wgt"))) << tool << ": " << c.text;
        }
        RunResult r = Run(tool, {});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Usage: Pexton parameter.file\n");
        r = Run(tool, {"absent.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Cannot open parameter file absent.txt\n");
        // Making a folder that is already there is no error, so this also works in the second
        // tool's turn.
        std::filesystem::create_directories(Path("folder"));
        r = Run(tool, {"folder"});
        EXPECT_EQ(r.err, "Cannot open parameter file folder\n");
    }
}

} // namespace
} // namespace nimbrel::testing
