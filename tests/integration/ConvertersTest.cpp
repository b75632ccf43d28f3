// The converters' output is an ordinary data-set file: the same rows converted
// from an old data file or a flat file, or made in the console, give the same
// file, which NB3 loads and uses and the tools read.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "integration/Fixtures.h"
#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

std::string RowLines(const std::vector<std::vector<double>>& rows) {
    std::ostringstream s;
    // Fifteen digits bring a decimal of up to 15 significant digits back as the same double, and
    // 0.1 is still written as 0.1. The default of six digits could lose some, and the exact file
    // comparison would then fail.
    s.precision(15);
    for (const auto& row : rows) {
        for (double v : row) s << v << ' ';
        s << '\n';
    }
    return s.str();
}

// One old file and the program that converts it. The program is called with the input name, the
// output name and then extraArgs.
struct Conversion {
    const char* name;
    const char* program;
    std::string source; // the old file
    std::vector<std::string> extraArgs;
};

// GoogleTest finds this by its name and uses it to show the parameter in messages; otherwise it
// would print the bytes of the struct.
void PrintTo(const Conversion& p, std::ostream* os) { *os << p.name; }

// All cases carry the same rows, so all must give the same converted file. The one with bounds
// shows that the bounds add nothing to the result. A flat file has no header, so its counts of
// rows, inputs and outputs go on the command line as 10, 2 and 1.
std::vector<Conversion> Conversions() {
    const std::string rows = RowLines(SmoothRows());
    std::string rowCount = std::to_string(SmoothRows().size());
    return {
        {"OldBackPropagationFile", "Mirrel",
         "TITLE: smooth\nDESCRIPTION: two inputs, one output\nINPUTS: 2\nOUTPUTS: 1\n" + rows, {}},
        {"OldNerixFileWithBounds", "Mirrel",
         "TITLE: smooth\nDESCRIPTION: with its bounds\nINPUTS: 2\nOUTPUTS: 1\n\nNORMALISATION: linear\n"
         "Min Max\nInput  1:\t0 1\nInput  2:\t0 1\nOutput 1:\t0 1\n\n" + rows,
         {}},
        {"FlatFile", "Orrin", rows, {rowCount, "2", "1"}},
    };
}

class ConvertedData : public ::testing::TestWithParam<Conversion> {
protected:
    Scratch dir;
};

TEST_P(ConvertedData, IsTheFileTheEngineWritesAndIsUsedByEngineAndTools) {
    const Conversion& c = GetParam();
    dir.Write("old.txt", c.source);
    std::vector<std::string> args = {"old.txt", "converted.dat"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    RunResult r = RunProgram(dir, c.program, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    Console nb(dir);
    MakeSet(nb, "made", SmoothRows(), 2);
    ASSERT_EQ(nb("save Data alias made filename (made.dat)"), "OK");
    // The whole text is compared, so a difference in the header, the number format or the spacing
    // fails the test as much as a wrong value does.
    EXPECT_EQ(dir.Read("converted.dat"), dir.Read("made.dat"));

    ASSERT_EQ(nb("load Data alias conv filename (converted.dat)"), "OK");
    EXPECT_EQ(nb.Result("query structureof conv"), "inputs 2 outputs 1 rows 10 datarows 10 labels off");
    const std::vector<std::string> rows = Rows(nb, "conv");
    ASSERT_EQ(rows.size(), SmoothRows().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The first two values of a row are its inputs and the rest its output. The comparison is
        // exact, so the console must print every digit that matters.
        EXPECT_EQ(RealList(rows[i], "inputs"), std::vector<double>(SmoothRows()[i].begin(), SmoothRows()[i].begin() + 2));
        EXPECT_EQ(RealList(rows[i], "outputs"), std::vector<double>(SmoothRows()[i].begin() + 2, SmoothRows()[i].end()));
    }

    // Trained on in the engine, recalled by Jorvel.
    ASSERT_EQ(nb("create Nerix alias f inputs 2 condition {3, 3} rules 4 outputs 1 action {3}"), "OK");
    ASSERT_EQ(nb("create BPTrainer alias t network f"), "OK");
    double first = Number(nb.Result("train alias t data conv epochs 1"));
    // Goes on training the same network with the same trainer, so the 20 epochs add to the first
    // one.
    double later = Number(nb.Result("train alias t data conv epochs 20"));
    EXPECT_LT(later, first);
    ASSERT_EQ(nb("save Nerix alias f filename (f.wgt)"), "OK");
    RunResult j = RunProgram(dir, "Jorvel", {"f.wgt", "converted.dat"});
    ASSERT_EQ(j.status, 0) << j.err;
    // The network was saved after its last training, so Jorvel and the engine work with the same
    // weights. The error Jorvel prints is set against one computed here from the targets and the
    // engine's recall.
    EXPECT_NEAR(RmsError(j.out), Rms(Targets(SmoothRows(), 2), Recall(nb, "f", "conv")), 1e-6);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Converters, ConvertedData, ::testing::ValuesIn(Conversions()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertedLabels, NattlesSetLabelsAMapInTheEngineAndInLumbra) {
    Scratch dir;
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"0.1 0.15", "cold"}, {"0.9 0.8", "hot"},  {"0.2 0.05", "cold"},
        {"0.85 0.9", "hot"},  {"0.5 0.55", "mild"}, {"0.45 0.5", "mild"}};
    // This old format has no OUTPUTS line; the label follows the inputs on each row.
    std::string old = "TITLE: weather\nDESCRIPTION: labelled days\nINPUTS: 2\n";
    for (const auto& [inputs, label] : rows) old += inputs + " " + label + "\n";
    dir.Write("old.lab", old);
    RunResult r = RunProgram(dir, "Nattle", {"old.lab", "labelled.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    Console nb(dir);
    ASSERT_EQ(nb("create Data alias made inputs 2 outputs 0 rows 6 labels on"), "OK");
    for (const auto& [inputs, label] : rows) {
        // Turns "0.1 0.15" into the console's list form "{0.1, 0.15}" by splitting at the first
        // space, so it works for exactly two inputs.
        std::string list = "{" + inputs.substr(0, inputs.find(' ')) + ", " + inputs.substr(inputs.find(' ') + 1) + "}";
        ASSERT_EQ(nb("append alias made inputs " + list + " labels {" + label + "}"), "OK");
    }
    ASSERT_EQ(nb("save Data alias made filename (made.dat)"), "OK");
    EXPECT_EQ(dir.Read("labelled.dat"), dir.Read("made.dat"));

    ASSERT_EQ(nb("load Data alias ld filename (labelled.dat)"), "OK");
    EXPECT_EQ(nb.Result("query structureof ld"), "inputs 2 outputs 0 rows 6 datarows 6 labels on");
    const std::vector<std::string> read = Rows(nb, "ld");
    ASSERT_EQ(read.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_NE(read[i].find("labels {" + rows[i].second + "} labelweights {1}"), std::string::npos) << read[i];

    ASSERT_EQ(nb("create Kohonen alias k inputs 2 dimensions 1 mapdim {4}"), "OK");
    ASSERT_EQ(nb("create KohonenTrainer alias kt network k"), "OK");
    ASSERT_EQ(nb("train alias kt data ld epochs 20 LearningRate 0.4 neighbourhood {0}"), "OK");
    ASSERT_EQ(nb("save Kohonen alias k filename (k.wgt)"), "OK");
    // The engine and Lumbra map the same set with the same saved weights, so their map files must
    // agree to the last character.
    ASSERT_EQ(nb("map network k input ld output m"), "OK");
    ASSERT_EQ(nb("save Data alias m filename (engine.map)"), "OK");
    RunResult l = RunProgram(dir, "Lumbra", {"k.wgt", "labelled.dat", "lumbra.map"});
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(dir.Read("lumbra.map"), dir.Read("engine.map"));
    // Every label reached the map with its full weight.
    const std::string map = dir.Read("lumbra.map");
    // Each label stands on two rows with weight 1, so its full weight is 1 + 1 = 2. A lost row
    // would leave 1.
    for (const char* label : {"cold=2.000000000", "hot=2.000000000", "mild=2.000000000"})
        EXPECT_NE(map.find(label), std::string::npos) << map;
}

} // namespace
} // namespace nimbrel::integration
