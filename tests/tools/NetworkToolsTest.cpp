// Hestle, Jorvel and Lumbra run as programs; what they write is read back
// with the library's readers and what they read is made with its writers.
#include <gtest/gtest.h>

#include <sstream>

#include "nbcore/base/Random.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/nerix/Nerix.h"
#include "tools/ToolTestUtil.h"

namespace nimbrel::testing {
namespace {

// Every weight of weight layers 2 and 3.
std::vector<double> RuleWeights(TNerix& n) {
    // Layer 2 comes first and layer 3 is appended, so the size is the sum of both: 6 * 5 + 5 * 2 =
    // 40 for the network of the first test below.
    std::vector<double> w = n.GetWeightLayer(2), a = n.GetWeightLayer(3);
    w.insert(w.end(), a.begin(), a.end());
    return w;
}

// Two inputs and one output: a data set fits this network only with 2 input and 1 output columns,
// which the Jorvel refusals rely on.
std::unique_ptr<TNerix> SmallNerix() {
    const int mf[] = {3, 3}, omf[] = {2};
    auto n = std::make_unique<TNerix>(2, mf, 4, omf, 1);
    // The seed is set before Initialise draws the weights, so each run of the tests gets the same
    // network.
    SRand(7);
    n->Initialise(-1.0, 1.0);
    return n;
}

// Default stream formatting keeps six significant digits, so text compared with this result agrees
// only to that precision.
std::string Formatted(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// ---- Hestle

class HestleTest : public ToolTest {};

TEST_F(HestleTest, WritesTheNetworkTheParameterFileDescribes) {
    // The opening sentence is comment text: "inputs." with its full stop is not the keyword
    // Inputs, so it is skipped. No weight bounds and no FileName are given, so the defaults apply.
    Write("p.txt", "A network of two inputs.\nInputs = 2 InputMF = 3 3 Rules = 5 Outputs = 1 OutputMF = 2\n");
    RunResult r = Run("Hestle", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    auto net = ReadNetwork(Path("new.wgt"));
    auto* nerix = dynamic_cast<TNerix*>(net.get());
    // The cast gives null for any other kind of network; the assertion stops the test before the
    // pointer is used.
    ASSERT_NE(nerix, nullptr);
    TNerixStructure s = nerix->GetStructure();
    EXPECT_EQ(s.inputs, 2);
    EXPECT_EQ(s.mfPerInput, (std::vector<int>{3, 3}));
    EXPECT_EQ(s.rules, 5);
    EXPECT_EQ(s.outputs, 1);
    EXPECT_EQ(s.mfPerOutput, (std::vector<int>{2}));
    std::vector<double> w = RuleWeights(*nerix);
    // 3 + 3 input functions times 5 rules, then 5 rules times 2 output functions.
    ASSERT_EQ(w.size(), 6u * 5u + 5u * 2u);
    // Stays true only while each weight equals the first one. It catches a constant fill, such as
    // all zeros, which the range checks alone would let through.
    bool allEqual = true;
    for (double v : w) {
        EXPECT_GE(v, -5.0);
        EXPECT_LE(v, 5.0);
        allEqual = allEqual && v == w[0];
    }
    EXPECT_FALSE(allEqual);
    // The functions of a variable are spread evenly over 0 to 1, one input after the other: three
    // give 0, 0.5, 1, and the two of the output give 0 and 1.
    EXPECT_EQ(nerix->GetWeightLayer(1), (std::vector<double>{0.0, 0.5, 1.0, 0.0, 0.5, 1.0}));
    EXPECT_EQ(nerix->GetWeightLayer(4), (std::vector<double>{0.0, 1.0}));
}

TEST_F(HestleTest, NoRulesIsAccepted) {
    // Zero is a valid rule count; the refusal cases below use -1 for an invalid one.
    Write("p.txt", "Inputs = 1 InputMF = 2 Rules = 0 Outputs = 1 OutputMF = 2\n");
    RunResult r = Run("Hestle", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    auto net = ReadNetwork(Path("new.wgt"));
    auto* nerix = dynamic_cast<TNerix*>(net.get());
    ASSERT_NE(nerix, nullptr);
    EXPECT_EQ(nerix->GetStructure().rules, 0);
}

TEST_F(HestleTest, EqualBoundsAndFileNameAreUsedAsSinglePrecision) {
    // Equal bounds leave one possible value, so each weight can be checked exactly. The lower-case
    // keywords and the blank lines at the end must make no difference.
    Write("p.txt", "inputs = 1 inputmf = 2 rules = 3 outputs = 2 outputmf = 2 3\n"
                   "MinWeight = 0.1 MaxWeight = 0.1 FileName = mine.wgt\n\n   \n");
    RunResult r = Run("Hestle", {"p.txt"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_FALSE(Exists(Path("new.wgt")));
    auto net = ReadNetwork(Path("mine.wgt"));
    auto* nerix = dynamic_cast<TNerix*>(net.get());
    ASSERT_NE(nerix, nullptr);
    // The file keeps 15 digits: 0.1 read as a single-precision number is 0.100000001490116.
    for (double v : RuleWeights(*nerix)) EXPECT_NEAR(v, static_cast<double>(0.1f), 1e-15);
}

TEST_F(HestleTest, RefusalsInOrder) {
    // A complete, valid description. When an entry is repeated the last value holds, so each case
    // appends the entry it wants to spoil. The blanks at both ends keep words from running
    // together.
    const std::string ok = " Inputs = 2 InputMF = 3 3 Rules = 5 Outputs = 1 OutputMF = 2 ";
    struct Case {
        std::string text;
        const char* message;
    };
    // Cases with two faults fix the order of the checks: Inputs, Rules, Outputs, input functions,
    // output functions. A list takes its length from the count read before it: InputMF ahead of
    // Inputs stays empty, and a later Inputs = 3 no longer matches the two values already read.
    const Case cases[] = {
        {"", "#Inputs not specified or invalid"},
        {ok + "Inputs = 0", "#Inputs not specified or invalid"},
        {ok + "Rules = -1 Inputs = -3", "#Inputs not specified or invalid"},
        {ok + "Rules = -1", "#Rules not specified or invalid"},
        {ok + "Outputs = 0 Rules = -1", "#Rules not specified or invalid"},
        {ok + "Outputs = -2", "#Outputs not specified or invalid"},
        {"InputMF = 3 3 Inputs = 2 Rules = 5 Outputs = 1 OutputMF = 2", "Invalid # Input MF specified"},
        {ok + "Inputs = 3", "Invalid # Input MF specified"},
        {ok + "Inputs = 1", "Invalid # Input MF specified"},
        {ok + "InputMF = 3 1", "Invalid # Input MF specified"},
        {ok + "InputMF = 1 3 OutputMF = 1", "Invalid # Input MF specified"},
        {"Inputs = 2 InputMF = 3 3 Rules = 5 Outputs = 1", "Invalid # Output MF specified"},
        {ok + "OutputMF = 1", "Invalid # Output MF specified"},
        {ok + "Outputs = 2", "Invalid # Output MF specified"},
        {ok + "MinWeight = 1 MaxWeight = 0.5", "MaxWeight must be > MinWeight"},
    };
    for (const Case& c : cases) {
        Write("p.txt", c.text);
        RunResult r = Run("Hestle", {"p.txt"});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_EQ(r.err, std::string(c.message) + "\n") << c.text;
        // The cases share one folder, so a network written by one of them would make the later
        // ones fail here too.
        EXPECT_FALSE(Exists(Path("new.wgt"))) << c.text;
    }
}

// An entry that cannot be read ends the tool before it writes anything, and
// never leaves it running on defaults.
TEST_F(HestleTest, UnreadableEntriesEndTheTool) {
    const std::string ok = "Inputs = 2 InputMF = 3 3 Rules = 5 Outputs = 1 OutputMF = 2 ";
    // What follows the detail on the error stream: the kind of the exception, then the place it
    // was thrown.
    const std::string kind = "\nBad Parameter File\nTParamFile::Read\n";
    const struct {
        std::string text, err;
    } cases[] = {
        {ok + "MinWeight = nan FileName = mine.wgt", "value nan of entry MinWeight is not a number" + kind},
        {ok + "MaxWeight = 1e50 FileName = mine.wgt", "value 1e50 of entry MaxWeight is out of range" + kind},
        {ok + "FileName=mine.wgt",
         "entry FileName written without blanks: FileName=mine.wgt (write FileName = value)" + kind},
        {"Inputs = 2.5 " + ok, "value 2.5 of entry Inputs is not an integer" + kind},
    };
    // In the last case the fault comes first and a valid Inputs follows; the later value must not
    // make up for the unreadable one.
    for (const auto& c : cases) {
        Write("p.txt", c.text);
        RunResult r = Run("Hestle", {"p.txt"});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_EQ(r.err, c.err) << c.text;
        // Both names are checked because reading can stop before FileName is reached; a tool that
        // carried on would then write to the default name.
        EXPECT_FALSE(Exists(Path("new.wgt"))) << c.text;
        EXPECT_FALSE(Exists(Path("mine.wgt"))) << c.text;
    }
}

TEST_F(HestleTest, CommandLineAndFileRefusals) {
    // One argument too few and one too many.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"a", "b"}}) {
        RunResult r = Run("Hestle", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Usage: Hestle parameter.file\n");
    }
    RunResult r = Run("Hestle", {"absent.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unable to open parameter file absent.txt\n");
    // On Linux a folder can be opened for reading and fails only when read, so a successful open
    // does not prove that there is a parameter file.
    std::filesystem::create_directory(Path("folder"));
    r = Run("Hestle", {"folder"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unable to open parameter file folder\n");

    // A network that cannot be written is a failure.
    Write("p.txt", "Inputs = 1 InputMF = 2 Rules = 2 Outputs = 1 OutputMF = 2 FileName = nodir/x.wgt");
    r = Run("Hestle", {"p.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    EXPECT_FALSE(Exists(Path("nodir/x.wgt")));

    // An overlong file name is refused, not cut.
    Write("p.txt", "Inputs = 1 InputMF = 2 Rules = 2 Outputs = 1 OutputMF = 2 FileName = " + std::string(300, 'f'));
    r = Run("Hestle", {"p.txt"});
    EXPECT_EQ(r.status, 1);
    // The message has to name the entry at fault; the rest of its wording is left open.
    EXPECT_NE(r.err.find("FileName"), std::string::npos) << r.err;
}

// ---- Jorvel

class JorvelTest : public ToolTest {};

TEST_F(JorvelTest, PrintsTheNetworksRmsError) {
    auto net = SmallNerix();
    WriteNetwork(Path("n.wgt"), *net);
    // Each row holds the two inputs followed by the target output.
    auto set = MakeSet(2, 1, {{0.1, 0.9, 0.3}, {0.5, 0.5, 0.7}, {0.8, 0.2, 0.1}});
    WriteSet(Path("d.dat"), *set);

    // The network as the file holds it, so both see the same weights.
    auto back = ReadNetwork(Path("n.wgt"));
    double expected = 0.0;
    // The error comes back through the second argument. The cast to a reference throws on a wrong
    // network type, so no null check is needed.
    dynamic_cast<TNerix&>(*back).RecallOutputOnly(set.get(), expected);

    RunResult r = Run("Jorvel", {"n.wgt", "d.dat"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // Both sides are rounded to text, so this is an exact comparison of what is printed, not of
    // the doubles.
    EXPECT_EQ(r.out, "RMS Error = " + Formatted(expected) + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(JorvelTest, Refusals) {
    auto net = SmallNerix();
    WriteNetwork(Path("n.wgt"), *net);
    TKohonenNetwork map(2, 1, {3});
    WriteNetwork(Path("k.wgt"), map);
    WriteSet(Path("d.dat"), *MakeSet(2, 1, {{0.1, 0.9, 0.3}}));
    // One input column too many here, one output column too many in the next set; d.dat fits and
    // serves the cases where the network is at fault.
    WriteSet(Path("wide.dat"), *MakeSet(3, 1, {{0.1, 0.9, 0.3, 0.5}}));
    WriteSet(Path("two.dat"), *MakeSet(2, 2, {{0.1, 0.9, 0.3, 0.5}}));

    RunResult r = Run("Jorvel", {"n.wgt", "absent.dat"});
    EXPECT_EQ(r.status, 1);
    // A data file that is absent is reported by the recall, which gets a null set, and not by the
    // loading step.
    EXPECT_EQ(r.err, "Null data pointer\nNull Pointer Parameter\nTNerix::RecallOutputOnly\n");
    EXPECT_EQ(r.out, "");

    for (const char* data : {"wide.dat", "two.dat"}) {
        r = Run("Jorvel", {"n.wgt", data});
        EXPECT_EQ(r.status, 1) << data;
        EXPECT_NE(r.err.find("columns"), std::string::npos) << r.err;
        // No part of the result line may appear before the refusal.
        EXPECT_EQ(r.out, "") << data;
    }

    r = Run("Jorvel", {"k.wgt", "d.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unknown network type\n\nNetworkFiler::LoadNetwork\n");

    r = Run("Jorvel", {"absent.wgt", "d.dat"});
    EXPECT_EQ(r.status, 1);
    // Only some message is required, on either stream.
    EXPECT_NE(r.err + r.out, "");

    r = Run("Jorvel", {"n.wgt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Usage: Jorvel WeightFile DataFile\n");
}

// ---- Lumbra

class LumbraTest : public ToolTest {
protected:
    // A map of 2 x 2 units at the corners of the unit square (unit (i, j) at (i, j)),
    // and rows near three of them.
    void SetUp() override {
        ToolTest::SetUp();
        TKohonenNetwork map(2, 2, {2, 2});
        // The pointer leads into the map's own weights, so the copy below changes the map itself.
        // It must write exactly 4 units * 2 weights = 8 values, unit by unit with j running
        // fastest.
        double* w = map.MapWeights("test").WeightData();
        const double corners[] = {0, 0, 0, 1, 1, 0, 1, 1};
        std::copy(std::begin(corners), std::end(corners), w);
        WriteNetwork(Path("k.wgt"), map);

        // Room for three rows of two inputs, no outputs, with labels; this is why AddRow gets a
        // null pointer for the outputs.
        Data set(3, 2, 0, true);
        // The nearest corners are (0, 0), (1, 0) and (1, 1). For the second row the squared
        // distance to (1, 0) is 0.01 + 0.04 = 0.05. No row is nearest to (0, 1), so that unit
        // stays without a label.
        const double rows[3][2] = {{0.1, 0.1}, {0.9, 0.2}, {0.95, 0.9}};
        const char* names[3] = {"low", "east", "high"};
        for (int i = 0; i < 3; ++i) {
            TLabelList labels(names[i], 1.0);
            set.AddRow(rows[i], nullptr, &labels);
        }
        WriteSet(Path("l.dat"), set);
    }
};

TEST_F(LumbraTest, WritesTheLabelsOfEveryUnit) {
    RunResult r = Run("Lumbra", {"k.wgt", "l.dat", "m.dat"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    auto map = ReadSet(Path("m.dat"));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->RowsHeld(), 4);
    ASSERT_TRUE(map->IsLabelled());
    // In unit order u = 2 * i + j; null marks unit (0, 1), which no row reaches.
    const char* expected[4] = {"low", nullptr, "east", "high"};
    for (int u = 0; u < 4; ++u) {
        const TLabelList* labels = map->GetLabels(map->SlotOfAge(u));
        ASSERT_NE(labels, nullptr);
        // A unit without labels still has a row and a label list, which is empty and not null.
        if (!expected[u]) {
            EXPECT_TRUE(labels->Empty()) << u;
            continue;
        }
        ASSERT_EQ(labels->Count(), 1) << u;
        EXPECT_EQ(labels->Label(0).name, expected[u]);
        // The inputs of a map row are the unit's grid position: unit 2 gives 2 / 2 = 1 and 2 % 2 =
        // 0, so "east" stands at (1, 0).
        EXPECT_EQ(map->GetInputDatum(map->SlotOfAge(u), 0), u / 2);
        EXPECT_EQ(map->GetInputDatum(map->SlotOfAge(u), 1), u % 2);
    }
}

TEST_F(LumbraTest, Refusals) {
    RunResult r = Run("Lumbra", {"k.wgt", "l.dat", "nodir/m.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot save to data file nodir/m.dat: No such file or directory\n");

    r = Run("Lumbra", {"k.wgt", "absent.dat", "m.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot load data file absent.dat\n");
    // The output must not be created when an input cannot be loaded; the first case named another
    // path, so m.dat cannot be left over from it.
    EXPECT_FALSE(Exists(Path("m.dat")));

    // This set is made without labels but has the right number of inputs, so the missing labels
    // are what sets it apart from l.dat.
    WriteSet(Path("plain.dat"), *MakeSet(2, 1, {{0.1, 0.2, 1.0}}));
    r = Run("Lumbra", {"k.wgt", "plain.dat", "m.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    EXPECT_FALSE(Exists(Path("m.dat")));

    // The counterpart of the Jorvel case with a Kohonen map: a readable network file of the other
    // type gets the same message.
    auto nerix = SmallNerix();
    WriteNetwork(Path("n.wgt"), *nerix);
    r = Run("Lumbra", {"n.wgt", "l.dat", "m.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unknown network type\n\nNetworkFiler::LoadNetwork\n");

    r = Run("Lumbra", {"k.wgt", "l.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Usage: Lumbra WeightFile LabelFile MapFile\n");
}

} // namespace
} // namespace nimbrel::testing
