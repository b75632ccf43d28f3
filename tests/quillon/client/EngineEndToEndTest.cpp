// The client through the real engine library, as Quillon binds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "quillon/client/EngineLibrary.h"
#include "quillon/client/NB3Lib.h"

namespace quillon {
namespace {

// Runs NB3Lib against the real shared library that QUILLON_ENGINE_LIBRARY names, so the command
// texts it builds and the replies it parses are checked by the engine itself. The fixture loads
// the library, hands its function table to the client, and gives the tests one client. Within a
// test the steps build on each other: objects live in the engine under aliases, and later commands
// refer to them by name. A setup step therefore uses ASSERT, since going on without its object
// would only produce follow-up failures.
class EngineEndToEnd : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so Client() is not reached with a
    // null client_.
    void SetUp() override {
        std::string error;
        library_ = EngineLibrary::Load({QUILLON_ENGINE_LIBRARY}, error);
        ASSERT_TRUE(library_) << error;
        client_ = std::make_unique<NB3Lib>(library_->Api());
    }

    // Each test runs in a process of its own, so the engine starts empty.
    NB3Lib& Client() { return *client_; }

    // Declared before client_ because members are destroyed in reverse order: the client goes
    // first, while the library its functions come from is still held.
    std::unique_ptr<EngineLibrary> library_;
    std::unique_ptr<NB3Lib> client_;
};

TEST_F(EngineEndToEnd, LoaderRefusesWhatIsNotTheEngine) {
    std::string error;
    EXPECT_EQ(EngineLibrary::Load({"/nonexistent/libNB3.so"}, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/libNB3.so"), std::string::npos) << error;
    // A library that loads but lacks the three functions.
    EXPECT_EQ(EngineLibrary::Load({"libm.so.6"}, error), nullptr);
    // The file itself opens, so the error has to name the missing function instead of only the
    // path.
    EXPECT_NE(error.find("_nbSendCommand"), std::string::npos) << error;
    // The first usable candidate wins.
    auto library = EngineLibrary::Load({"/nonexistent/libNB3.so", QUILLON_ENGINE_LIBRARY}, error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->Path(), QUILLON_ENGINE_LIBRARY);
    // The path beside the program comes first and is not normalised, so "bin/.." stays in it. The
    // bare name comes second and leaves the search to the system loader.
    EXPECT_EQ(EngineLibrary::DefaultCandidates("/opt/q/bin"),
              (std::vector<std::string>{"/opt/q/bin/../lib/libNB3.so.1", "libNB3.so.1"}));
}

TEST_F(EngineEndToEnd, DataSetRoundTrip) {
    NB3Lib& c = Client();
    EXPECT_FALSE(c.AliasExists("d"));
    // The set has room for 3 rows and gets only 2, so that rows and datarows differ in the
    // structure reply below.
    ASSERT_EQ(c.SendCommand("create Data alias d inputs 2 outputs 1 rows 3 labels off"), 0);
    ASSERT_EQ(c.SendCommand("append alias d inputs {1, 2} outputs {3}"), 0);
    ASSERT_EQ(c.SendCommand("append alias d inputs {4, 5.5} outputs {6}"), 0);
    EXPECT_TRUE(c.AliasExists("d"));
    EXPECT_TRUE(c.AliasExists("D")); // aliases ignore case in the engine

    DataStructure s;
    ASSERT_EQ(c.QueryDataStructure("d", s), SUCCESS);
    EXPECT_EQ(s.inputs, 2);
    EXPECT_EQ(s.outputs, 1);
    EXPECT_EQ(s.rows, 3);
    EXPECT_EQ(s.datarows, 2);
    EXPECT_FALSE(s.labels);

    // Puts the read position at the start, so the next row is the first one appended.
    ASSERT_EQ(c.ResetDataSet("d"), 0);
    DataRow row;
    ASSERT_EQ(c.QueryNextRow("d", row), SUCCESS);
    EXPECT_EQ(row.inputs, (std::vector<double>{1, 2}));
    EXPECT_EQ(row.outputs, std::vector<double>{3});
    EXPECT_EQ(row.labelCount, 0);

    // Statistics are taken per column: the input maxima are max(1, 4) = 4 and max(2, 5.5) = 5.5,
    // the output minimum is min(3, 6) = 3.
    ASSERT_EQ(c.CreateDataStats("s", "d"), 0);
    std::vector<double> values;
    ASSERT_EQ(c.GetInputMaxima("s", values), SUCCESS);
    EXPECT_EQ(values, (std::vector<double>{4, 5.5}));
    ASSERT_EQ(c.GetOutputMinima("s", values), SUCCESS);
    EXPECT_EQ(values, std::vector<double>{3});

    // Each column maps linearly from its own range to 0..1: 1 in 0..10 gives 0.1, and 2 in 0..11
    // gives 2/11.
    ASSERT_EQ(c.NormaliseInputs("d", "n", {0, 0}, {10, 11}), 0);
    ASSERT_EQ(c.ResetDataSet("n"), 0);
    ASSERT_EQ(c.QueryNextRow("n", row), SUCCESS);
    ASSERT_EQ(row.inputs.size(), 2u);
    EXPECT_DOUBLE_EQ(row.inputs.at(0), 0.1);
    EXPECT_NEAR(row.inputs.at(1), 2.0 / 11.0, 1e-11); // replies carry 12 significant digits

    // The data set file through the engine, with a blank in its name.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillon client e2e";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "set one.trn").string();
    ASSERT_EQ(c.SaveDataSet("d", file), 0) << c.FetchErrorText();
    ASSERT_EQ(c.LoadDataSet("e", file), 0) << c.FetchErrorText();
    ASSERT_EQ(c.QueryDataStructure("e", s), SUCCESS);
    EXPECT_EQ(s.datarows, 2); // the file holds the rows the set held
    std::filesystem::remove_all(dir);

    // A failed save gives a negative code, and the engine's error text carries the path with the
    // system's own reason.
    EXPECT_LT(c.SaveDataSet("d", "/nonexistent/dir/x.trn"), 0);
    EXPECT_EQ(c.FetchErrorText(), "cannot save to file /nonexistent/dir/x.trn: No such file or directory");
}

TEST_F(EngineEndToEnd, NetworkStructures) {
    NB3Lib& c = Client();
    // The size list runs from input to output: 2 inputs, one hidden layer of 5, 1 output, which
    // makes the 3 layers.
    ASSERT_EQ(c.CreateMLPNetwork("TheMLP", 3, {2, 5, 1}, true), 0) << c.FetchErrorText();
    MLPStructure mlp;
    ASSERT_EQ(c.QueryMLPStructure("TheMLP", mlp), SUCCESS);
    EXPECT_EQ(mlp.layers, 3);
    EXPECT_EQ(mlp.inputs, 2);
    EXPECT_EQ(mlp.hidden, std::vector<int>{5});
    EXPECT_EQ(mlp.outputs, 1);
    EXPECT_TRUE(mlp.bias);

    ASSERT_EQ(c.CreateMLPNetwork("Flat", 2, {3, 2}, false), 0) << c.FetchErrorText();
    ASSERT_EQ(c.QueryMLPStructure("Flat", mlp), SUCCESS);
    // mlp still held {5} from the query before, so this also shows that a query replaces the old
    // list.
    EXPECT_TRUE(mlp.hidden.empty());

    ASSERT_EQ(c.CreateNerixNetwork("TheNerix", 2, {3, 3}, 10, {2}, 1), 0) << c.FetchErrorText();
    NerixStructure nerix;
    ASSERT_EQ(c.QueryNerixStructure("TheNerix", nerix), SUCCESS);
    EXPECT_EQ(nerix.condition, (std::vector<int>{3, 3}));
    EXPECT_EQ(nerix.rules, 10);
    EXPECT_EQ(nerix.action, std::vector<int>{2});
    // An alias that exists but is of another kind gives WRONG_OBJECT_CLASS, while an unknown
    // alias, further down, gives the engine's own -1 and an error text.
    EXPECT_EQ(c.QueryMLPStructure("TheNerix", mlp), WRONG_OBJECT_CLASS);
    EXPECT_EQ(c.QueryNerixStructure("TheMLP", nerix), WRONG_OBJECT_CLASS);
    DataStructure data;
    EXPECT_EQ(c.QueryDataStructure("TheNerix", data), WRONG_OBJECT_CLASS);

    ASSERT_EQ(c.CreateKohonenNetwork("K", 3, 2, {4, 3}), 0) << c.FetchErrorText();
    KohonenStructure som;
    ASSERT_EQ(c.QueryKohonenStructure("K", som), SUCCESS);
    EXPECT_EQ(som.inputs, 3);
    EXPECT_EQ(som.mapdim, (std::vector<int>{4, 3}));

    EXPECT_EQ(c.QueryNerixStructure("missing", nerix), -1);
    EXPECT_EQ(c.FetchErrorText(), "missing does not exist");
    EXPECT_EQ(c.DestroyAlias("TheMLP"), 0);
    EXPECT_FALSE(c.AliasExists("TheMLP"));
}

TEST_F(EngineEndToEnd, TrainingEpochReplyReadsAsNumber) {
    NB3Lib& c = Client();
    // The four rows are the exclusive-or table, which fills the set exactly.
    ASSERT_EQ(c.SendCommand("create Data alias TrainingData inputs 2 outputs 1 rows 4 labels off"), 0);
    for (const char* row : {"inputs {0, 0} outputs {0}", "inputs {0, 1} outputs {1}", "inputs {1, 0} outputs {1}",
                            "inputs {1, 1} outputs {0}"})
        ASSERT_EQ(c.SendCommand(std::string("append alias TrainingData ") + row), 0);
    ASSERT_EQ(c.CreateMLPNetwork("TheMLP", 3, {2, 3, 1}, true), 0);
    ASSERT_EQ(c.CreateBPTrainer("TheBPTrainer", "TheMLP"), 0) << c.FetchErrorText();
    const int code = c.TrainBP("TheBPTrainer", "TrainingData", 1, 0.3, 0.8, 0.001, true);
    // A positive code means that a result text is waiting; the setup commands above return 0.
    ASSERT_GT(code, 0) << c.FetchErrorText();
    const std::string error = c.FetchResultText();
    double value = -1;
    ASSERT_EQ(std::sscanf(error.c_str(), "%lf", &value), 1) << error;
    // Only the form and sign of the error are checked, not a fixed figure.
    EXPECT_GE(value, 0.0);
}

} // namespace
} // namespace quillon
