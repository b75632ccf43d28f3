// Every network kind and every shape of data set the engine saves it loads back
// as it was, and writes back unchanged; the tools take the kinds they work on
// and refuse the others.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "integration/Fixtures.h"
#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

// Sends objects through the engine's files and back, with one table of cases for networks and one
// for data sets. Kinds and Shapes hold the console commands that build each case, and the
// parameterised tests NetworkFile and DataFile run them. Both save the object, load it under a
// second alias, compare structure and content, and save again to compare the bytes. The network
// test also trains first and then hands the file to Jorvel, Gallix and Lumbra, whose success or
// refusal must fit the kind.
struct NetworkKind {
    const char* name;
    std::string create;    // makes the network n
    std::string train;     // trains it a little ("" for none)
    const char* loadWord;  // the kind word "load" is given: the file decides
    const char* classof;
    bool nerixTools;       // Jorvel, Dovel and Gallix take it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NetworkKind; without it, a failure would print the parameter as raw bytes.
void PrintTo(const NetworkKind& p, std::ostream* os) { *os << p.name; }

// In each case the load word differs from the real kind, so a loader that believed the word would
// fail. The training commands are separated by line breaks. The Nerix case fetches the trained
// network as n2 and copies it back to n, because the test goes on with that alias.
std::vector<NetworkKind> Kinds() {
    return {
        {"MLP", "create MLP alias n inputs 2 layers 4 hidden {4, 3} outputs 1 bias on",
         "create BPTrainer alias t network n\ntrain alias t data d epochs 5", "Nerix", "MLP", false},
        {"MLPWithoutHiddenLayers", "create MLP alias n inputs 2 layers 2 hidden {} outputs 1 bias off",
         "create BPTrainer alias t network n\ntrain alias t data d epochs 5 mode batch", "Kohonen", "MLP", false},
        {"Nerix", "create Nerix alias n inputs 2 condition {2, 4} rules 3 outputs 1 action {3}",
         "create LWFTrainer alias t network n\ntrain alias t data d epochs 5 decay 0.001\ngettrained source t destination n2\n"
         "destroy t\ndestroy n\ncopy source n2 destination n",
         "MLP", "Nerix", true},
        {"Kohonen", "create Kohonen alias n inputs 2 dimensions 2 mapdim {3, 4}",
         "create KohonenTrainer alias t network n\ntrain alias t data d epochs 5 LearningRate 0.3 neighbourhood {1, 1}",
         "Nerix", "Kohonen", false},
    };
}

class NetworkFile : public ::testing::TestWithParam<NetworkKind> {
protected:
    Scratch dir;
};

TEST_P(NetworkFile, IsLoadedAsItWasSavedAndReadByTheToolsOfItsKind) {
    const NetworkKind& k = GetParam();
    Console nb(dir);
    MakeSet(nb, "d", SmoothRows(), 2);
    ASSERT_EQ(nb("save Data alias d filename (d.dat)"), "OK");
    ASSERT_EQ(nb(k.create), "OK");
    // Training may answer with a number where creating answers OK, so the check is just that no
    // reply begins with Error.
    for (const auto& line : Lines(k.train)) ASSERT_NE(nb(line).rfind("Error", 0), 0u) << line;
    const std::string shape = nb.Result("query structureof n");

    ASSERT_EQ(nb("save " + std::string(k.classof) + " alias n filename (n.wgt)"), "OK");
    ASSERT_EQ(nb("load " + std::string(k.loadWord) + " alias back filename (n.wgt)"), "OK");
    EXPECT_EQ(nb.Result("query classof back"), k.classof);
    EXPECT_EQ(nb.Result("query structureof back"), shape);
    // The word after save is MLP for all kinds, and the file must still equal the one saved under
    // the proper word.
    ASSERT_EQ(nb("save MLP alias back filename (again.wgt)"), "OK");
    EXPECT_EQ(dir.Read("again.wgt"), dir.Read("n.wgt"));

    // The weights travel with 15 significant digits.
    ASSERT_EQ(nb("recall network n input d output before"), "OK");
    ASSERT_EQ(nb("recall network back input d output after"), "OK");
    const auto before = Rows(nb, "before"), after = Rows(nb, "after");
    ASSERT_EQ(before.size(), SmoothRows().size());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const auto b = RealList(before[i], "outputs"), a = RealList(after[i], "outputs");
        ASSERT_EQ(a.size(), b.size());
        for (size_t j = 0; j < a.size(); ++j) EXPECT_NEAR(a[j], b[j], 1e-11) << i << ": " << before[i];
    }

    // The three tools run for each kind, and their results are judged afterwards according to what
    // the kind allows.
    RunResult j = RunProgram(dir, "Jorvel", {"n.wgt", "d.dat"});
    dir.Write("gallix.par", "WeightFile = n.wgt TrainingFile = d.dat Epochs = 1 DestinationFile = g.wgt");
    RunResult g = RunProgram(dir, "Gallix", {"gallix.par"});
    RunResult l = RunProgram(dir, "Lumbra", {"n.wgt", "d.dat", "map.dat"});
    if (k.nerixTools) {
        EXPECT_EQ(j.status, 0) << j.err;
        EXPECT_NEAR(RmsError(j.out), EngineError(nb, "back", "d"), 1e-6);
        EXPECT_EQ(g.status, 0) << g.err;
        EXPECT_TRUE(dir.Exists("g.wgt"));
    } else {
        EXPECT_EQ(j.status, 1);
        EXPECT_EQ(j.err, "Unknown network type\n\nNetworkFiler::LoadNetwork\n");
        // Gallix is held to its exit status and to leaving no g.wgt behind; its message is not
        // compared.
        EXPECT_EQ(g.status, 1);
        EXPECT_FALSE(dir.Exists("g.wgt"));
    }
    // A Kohonen network is Lumbra's own kind, so no refusal is expected there, and its result is
    // not checked in this test.
    if (std::string(k.classof) != "Kohonen") {
        EXPECT_EQ(l.status, 1);
        EXPECT_EQ(l.err, "Unknown network type\n\nNetworkFiler::LoadNetwork\n");
        EXPECT_FALSE(dir.Exists("map.dat"));
    }
}

// The case name becomes the end of the test name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, NetworkFile, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

struct DataShape {
    const char* name;
    std::vector<std::string> lines; // make the set s
    // This can differ from the set s itself, as the capacity is not kept: PartlyFilled creates 10
    // rows and fills one, and is loaded back with rows 1.
    const char* structure;          // of the set loaded back
};

void PrintTo(const DataShape& p, std::ostream* os) { *os << p.name; }

// FullRingOldestFirst appends five rows to a set of three, so 1 and 2 are overwritten and 3, 4 and
// 5 remain. WeightedLabels also has a row with the same label twice and one with no label.
std::vector<DataShape> Shapes() {
    return {
        {"InputsAndOutputs",
         {"create Data alias s inputs 3 outputs 2 rows 2 labels off",
          "append alias s inputs {1.5, -2, 3e-9} outputs {123456789.125, 0.1}",
          "append alias s inputs {0, 0, 0} outputs {-1, 1}"},
         "inputs 3 outputs 2 rows 2 datarows 2 labels off"},
        {"FullRingOldestFirst",
         {"create Data alias s inputs 1 outputs 1 rows 3 labels off", "append alias s inputs {1} outputs {10}",
          "append alias s inputs {2} outputs {20}", "append alias s inputs {3} outputs {30}",
          "append alias s inputs {4} outputs {40}", "append alias s inputs {5} outputs {50}"},
         "inputs 1 outputs 1 rows 3 datarows 3 labels off"},
        {"PartlyFilled",
         {"create Data alias s inputs 2 outputs 1 rows 10 labels off", "append alias s inputs {1, 2} outputs {3}"},
         "inputs 2 outputs 1 rows 1 datarows 1 labels off"},
        {"OutputsOnly",
         {"create Data alias s inputs 0 outputs 2 rows 2 labels off", "append alias s outputs {1, 2}",
          "append alias s outputs {3, 4}"},
         "inputs 0 outputs 2 rows 2 datarows 2 labels off"},
        {"WeightedLabels",
         {"create Data alias s inputs 2 outputs 0 rows 3 labels on",
          "append alias s inputs {0.25, 0.5} labels {a, b} labelweights {0.5, 2}",
          "append alias s inputs {1, 2} labels {a, a} labelweights {1, 2}",
          "append alias s inputs {3, 4}"},
         "inputs 2 outputs 0 rows 3 datarows 3 labels on"},
    };
}

class DataFile : public ::testing::TestWithParam<DataShape> {};

TEST_P(DataFile, IsLoadedWithTheRowsItWasSavedWith) {
    Scratch dir;
    Console nb(dir);
    for (const auto& line : GetParam().lines) ASSERT_EQ(nb(line), "OK") << line;
    ASSERT_EQ(nb("save Data alias s filename (s.dat)"), "OK");
    ASSERT_EQ(nb("load Data alias back filename (s.dat)"), "OK");
    EXPECT_EQ(nb.Result("query structureof back"), GetParam().structure);
    // The loaded rows are compared with those of the live set, in order, so a full ring must be
    // saved from its oldest row on.
    EXPECT_EQ(Rows(nb, "back"), Rows(nb, "s"));
    ASSERT_EQ(nb("save Data alias back filename (again.dat)"), "OK");
    // The bytes agree even where s and back differ in capacity, as in PartlyFilled.
    EXPECT_EQ(dir.Read("again.dat"), dir.Read("s.dat"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, DataFile, ::testing::ValuesIn(Shapes()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nimbrel::integration
