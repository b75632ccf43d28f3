// Files between the console engine and the network tools, in both directions:
// what NB3 saves the tools read, and what the tools write NB3 loads and uses.
#include <gtest/gtest.h>

#include <regex>

#include "integration/Fixtures.h"
#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

// Passes network, data, rule, label and map files between a console and the command-line programs,
// within one scratch folder per test. The fixture gives the common start: data set d with its file
// d.dat, and an untrained network f; tests that begin from a rule file, from Hestle or from a map
// build their own. Typically the console saves a file, a program reads it and writes another, the
// console loads that, and both sides are compared by error within a tolerance or by file bytes.
// MakeDataAndNerix must run before d or f is used.
class EngineAndTools : public ::testing::Test {
protected:
    // The smooth set as d (and d.dat), and a Nerix network f of two inputs of
    // three membership functions, five rules and one output of three.
    void MakeDataAndNerix(Console& nb) {
        MakeSet(nb, "d", SmoothRows(), 2);
        ASSERT_EQ(nb("save Data alias d filename (d.dat)"), "OK");
        ASSERT_EQ(nb("create Nerix alias f inputs 2 condition {3, 3} rules 5 outputs 1 action {3}"), "OK");
    }
    Scratch dir;
};

TEST_F(EngineAndTools, JorvelRecallsTheNetworkTheEngineTrainedAndSaved) {
    Console nb(dir);
    MakeDataAndNerix(nb);
    ASSERT_EQ(nb("create BPTrainer alias t network f"), "OK");
    // The same trainer is asked twice with the same rates; the number it replies after 40 further
    // epochs must be lower than the one after the first.
    double first = Number(nb.Result("train alias t data d epochs 1 LearningRate 0.5 Momentum 0.3"));
    double later = Number(nb.Result("train alias t data d epochs 40 LearningRate 0.5 Momentum 0.3"));
    EXPECT_LT(later, first);
    ASSERT_EQ(nb("save Nerix alias f filename (f.wgt)"), "OK");

    // One error is worked out by three routes: here from the recalled outputs and the targets,
    // then by EngineError, then by Jorvel from the two files. Jorvel gets the wider tolerance, as
    // its network and data come through files and its error is read back from printed text.
    double expected = Rms(Targets(SmoothRows(), 2), Recall(nb, "f", "d"));
    EXPECT_NEAR(EngineError(nb, "f", "d"), expected, 1e-7);

    RunResult r = RunProgram(dir, "Jorvel", {"f.wgt", "d.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NEAR(RmsError(r.out), expected, 1e-6) << r.out;
}

TEST_F(EngineAndTools, DovelAndGallixTrainWhatTheEngineSavedAndTheEngineUsesTheirNetworks) {
    Console nb(dir);
    MakeDataAndNerix(nb);
    ASSERT_EQ(nb("save Nerix alias f filename (f.wgt)"), "OK");
    // Shape and error are taken from f before a tool runs. Dovel and Gallix both start from f.wgt,
    // so both results are held against these two values.
    const std::string shape = nb.Result("query structureof f");
    const double untrained = EngineError(nb, "f", "d");

    // Dovel: one line per iteration, then the count and the final error.
    dir.Write("dovel.par", "WeightFile = f.wgt DestinationFile = dovel.wgt TrainingFile = d.dat Epochs = 8\n");
    RunResult r = RunProgram(dir, "Dovel", {"dovel.par"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // Two lines are the least that makes sense, one iteration and the summary; the check also
    // keeps lines.back() and size() - 1 below valid.
    ASSERT_GE(lines.size(), 2u) << r.out;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("Iteration " + std::to_string(i + 1) + ":  Error = ", 0), 0u) << lines[i];
    std::smatch last;
    ASSERT_TRUE(std::regex_match(lines.back(), last, std::regex(R"((\d+) (\S+))"))) << lines.back();
    // The summary must count the iteration lines above it: after 8 iterations there are 9 lines
    // and the last begins with 8. The number is not held against Epochs, so a run with fewer
    // iterations would pass too.
    EXPECT_EQ(std::stoul(last[1]), lines.size() - 1);
    const double dovelError = Number(last[2]);
    EXPECT_LT(dovelError, untrained);

    ASSERT_EQ(nb("load Nerix alias dv filename (dovel.wgt)"), "OK");
    EXPECT_EQ(nb.Result("query classof dv"), "Nerix");
    EXPECT_EQ(nb.Result("query structureof dv"), shape);
    // The error Dovel printed last has to be that of the weights it wrote, not of an earlier
    // iteration; the engine recomputes it from the loaded file.
    EXPECT_NEAR(EngineError(nb, "dv", "d"), dovelError, 1e-6);

    // Gallix: one numbered line per epoch; the error falls.
    dir.Write("gallix.par",
              "WeightFile = f.wgt\nDestinationFile = gallix.wgt\nTrainingFile = d.dat\n"
              "Epochs = 5\nLearningRate = 0.5\nMomentum = 0.3\nForgettingRate = 0.0001\n");
    r = RunProgram(dir, "Gallix", {"gallix.par"});
    ASSERT_EQ(r.status, 0) << r.err;
    lines = Lines(r.out);
    // Unlike Dovel's output there is no summary line, so five epochs give exactly five lines,
    // numbered from 1.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    std::vector<double> epochErrors;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, std::regex(R"((\d+) (\S+))"))) << lines[i];
        EXPECT_EQ(std::stoul(m[1]), i + 1);
        epochErrors.push_back(Number(m[2]));
    }
    // First and last epoch are compared and nothing between, so an error that rises for an epoch
    // on the way does not fail the test.
    EXPECT_LT(epochErrors.back(), epochErrors.front());

    ASSERT_EQ(nb("load Nerix alias gl filename (gallix.wgt)"), "OK");
    EXPECT_EQ(nb.Result("query structureof gl"), shape);
    const double gallixError = EngineError(nb, "gl", "d");
    EXPECT_LT(gallixError, untrained);
    // Jorvel reads the file Gallix wrote directly, so the two programs are also checked against
    // each other without the engine rewriting the network in between.
    RunResult j = RunProgram(dir, "Jorvel", {"gallix.wgt", "d.dat"});
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_NEAR(RmsError(j.out), gallixError, 1e-6);

    // The engine writes back exactly what the tools wrote, and trains on from there.
    for (const char* alias : {"dv", "gl"}) {
        // Both networks are saved again before the trainer below is put on gl, while they are
        // still as loaded. The new names, dv-again.wgt and gl-again.wgt, leave the tools' own
        // files intact for the comparison.
        const std::string name = std::string(alias) + "-again.wgt";
        ASSERT_EQ(nb("save Nerix alias " + std::string(alias) + " filename (" + name + ")"), "OK");
        // One side is made a std::string so that the characters are compared; two char pointers
        // would be compared by address.
        EXPECT_EQ(dir.Read(name), dir.Read(alias == std::string("dv") ? "dovel.wgt" : "gallix.wgt")) << alias;
    }
    ASSERT_EQ(nb("create BPTrainer alias t network gl"), "OK");
    double before = Number(nb.Result("train alias t data d epochs 1 LearningRate 0.3"));
    double after = Number(nb.Result("train alias t data d epochs 30 LearningRate 0.3"));
    EXPECT_LT(after, before);
}

// Gallix's rates reach the trainer as they were written, as the console's
// tags do: the same rates give the same network, byte for byte, as the
// console's LWF trainer. Rates below six decimals train too.
TEST_F(EngineAndTools, GallixWritesTheNetworkTheConsolesLWFTrainerWritesWithTheSameRates) {
    Console nb(dir);
    MakeDataAndNerix(nb);
    ASSERT_EQ(nb("save Nerix alias f filename (f.wgt)"), "OK");
    struct Case {
        const char* parameters;  // Gallix's entries beyond the files and epochs
        const char* tags;        // the same for "train"
    };
    // Each row gives the same rates in both notations. The first leaves them out for Gallix and
    // spells its defaults out for the console, so a changed default shows up here. In the fourth,
    // printing 0.0000004 with six decimals on the way to the trainer would give 0.000000, and that
    // rate would be lost.
    const Case cases[] = {
        {"", "LearningRate 0.5 Momentum 0.5 decay 0.005"},  // Gallix's defaults
        {"LearningRate = 0.1 Momentum = 0.3 ForgettingRate = 0.0001",
         "LearningRate 0.1 Momentum 0.3 decay 0.0001"},
        {"LearningRate = 0.7 Momentum = 0 ForgettingRate = 0.01", "LearningRate 0.7 Momentum 0 decay 0.01"},
        {"LearningRate = 0.33 Momentum = 0.0000004 ForgettingRate = 0.0000003",
         "LearningRate 0.33 Momentum 0.0000004 decay 0.0000003"},
        {"LearningRate = 0.2 Momentum = 0.6 ForgettingRate = 0.003 Batch = true",
         "LearningRate 0.2 Momentum 0.6 decay 0.003 mode batch"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        // The number keeps aliases and files of the rounds apart: the first uses g0, t0, n0,
        // gallix0.wgt and console0.wgt, the second g1 and so on.
        const std::string k = std::to_string(n++);
        dir.Write("gallix.par", std::string("WeightFile = f.wgt DestinationFile = gallix") + k +
                                    ".wgt TrainingFile = d.dat Epochs = 4 " + c.parameters + "\n");
        RunResult r = RunProgram(dir, "Gallix", {"gallix.par"});
        ASSERT_EQ(r.status, 0) << r.err;

        // The console loads f.wgt afresh in each round, so both sides start from the same
        // untrained weights and no round builds on the training of the one before.
        ASSERT_EQ(nb("load Nerix alias g" + k + " filename (f.wgt)"), "OK");
        ASSERT_EQ(nb("create LWFTrainer alias t" + k + " network g" + k), "OK");
        nb.Result("train alias t" + k + " data d epochs 4 " + c.tags);
        // The network that is saved is the one gettrained hands out as n0, n1 and so on, not the
        // alias the trainer was created on.
        ASSERT_EQ(nb("gettrained source t" + k + " destination n" + k), "OK");
        ASSERT_EQ(nb("save Nerix alias n" + k + " filename (console" + k + ".wgt)"), "OK");
        EXPECT_EQ(dir.Read("gallix" + k + ".wgt"), dir.Read("console" + k + ".wgt"));
        // Equal files would prove nothing if neither side had trained, so the result must also
        // differ from the start.
        EXPECT_NE(dir.Read("gallix" + k + ".wgt"), dir.Read("f.wgt"));
    }
}

TEST_F(EngineAndTools, BraskBuildsFromTheEnginesRuleFileWhatTheEngineBuilds) {
    Console nb(dir);
    MakeDataAndNerix(nb);
    ASSERT_EQ(nb("create BPTrainer alias t network f"), "OK");
    nb.Result("train alias t data d epochs 60 LearningRate 0.5 Momentum 0.3");

    // Names of the user's own, put into the label file the engine wrote.
    ASSERT_EQ(nb("labelnerix network f labels l"), "OK");
    ASSERT_EQ(nb("save NerixLabels alias l filename (f.lab)"), "OK");
    std::string labels = dir.Read("f.lab");
    // The closing space belongs to the pattern: "Label=A " matches the whole name A and not a
    // longer name that begins with A. It cannot match inside "Label=InputA " either, where Label=
    // is followed by Input.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Label=InputA ", "Label=Heat "}, {"Label=InputB ", "Label=Wind "}, {"Label=OutputA ", "Label=Risk "},
        {"Label=A ", "Label=Low "},       {"Label=B ", "Label=Mid "},    {"Label=C ", "Label=High "}};
    for (const auto& [from, to] : names) {
        // regex_replace returns the text unchanged when nothing matches, so a missing label has to
        // be caught before the replacement. Where a name occurs several times, each occurrence is
        // replaced.
        ASSERT_NE(labels.find(from), std::string::npos) << from;
        labels = std::regex_replace(labels, std::regex(from), to);
    }
    dir.Write("named.lab", labels);
    ASSERT_EQ(nb("load NerixLabels alias named filename (named.lab)"), "OK");
    EXPECT_EQ(nb.Result("query classof named"), "NerixLabels");
    ASSERT_EQ(nb("renerix network f labels named rules r"), "OK");
    ASSERT_EQ(nb("save FuzzyRules alias r filename (f.rul)"), "OK");
    const std::string rules = dir.Read("f.rul");
    // The names from the edited file must come through renerix into the rule text, both in the
    // variable headers and inside the rules.
    EXPECT_NE(rules.find("[Name=Heat Index=0"), std::string::npos) << rules;
    EXPECT_NE(rules.find("[Name=Risk Index=0"), std::string::npos) << rules;
    EXPECT_TRUE(std::regex_search(rules, std::regex(R"(<(Heat|Wind) is (Low|Mid|High) )"))) << rules;
    const std::regex ruleStart(R"(\nif <)");
    // Each match is a line that begins with "if <", so the distance between the iterators is the
    // number of rules. The regex is a named object because sregex_iterator keeps a pointer to it
    // and does not accept a temporary.
    const auto ruleCount = std::distance(std::sregex_iterator(rules.begin(), rules.end(), ruleStart), std::sregex_iterator());
    // The count returns below as the expected number of rule neurons: 7 rules would have to give
    // "rules 7" in the structure of b.
    ASSERT_GT(ruleCount, 0) << rules;

    // The same rule file through the engine and through Brask gives the same network file.
    ASSERT_EQ(nb("load FuzzyRules alias fromFile filename (f.rul)"), "OK");
    // The engine builds g from the rules it read back, not from r in memory, so that it and Brask
    // start from the same text of f.rul.
    ASSERT_EQ(nb("rinerix rules fromFile network g"), "OK");
    ASSERT_EQ(nb("save Nerix alias g filename (engine.wgt)"), "OK");
    RunResult r = RunProgram(dir, "Brask", {"f.rul", "brask.wgt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Joining both streams checks in one go that Brask prints nothing at all when it succeeds.
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(dir.Read("brask.wgt"), dir.Read("engine.wgt"));

    // The engine loads Brask's network: one rule neuron per rule, the engine's outputs.
    ASSERT_EQ(nb("load Nerix alias b filename (brask.wgt)"), "OK");
    EXPECT_EQ(nb.Result("query structureof b"),
              "inputs 2 condition {3, 3} rules " + std::to_string(ruleCount) + " action {3} outputs 1");
    const auto brasked = Recall(nb, "b", "d");
    // b came through brask.wgt and g was built in the console, yet their recalled outputs are
    // compared without a tolerance.
    EXPECT_EQ(brasked, Recall(nb, "g", "d"));
    RunResult j = RunProgram(dir, "Jorvel", {"brask.wgt", "d.dat"});
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_NEAR(RmsError(j.out), Rms(Targets(SmoothRows(), 2), brasked), 1e-6);
}

// A rule file written by hand, in the freer forms the reader takes (keywords in
// any case, a degree left out, a negated atom, a rule without consequences).
const char* const kHandWrittenRules = R"([FormatVersion = 1.0]
/* Frost: two inputs of two classes, one output of two. */
[FuzzyRules]
[RuleType = RENet]
[MFList] [MFListInfo] [VariablesRepresented = 2] [ListName = Inputs] [~MFListInfo]
[MFSet] [MFSetInfo]
[Name=Temperature Index=0 Type=Triangular ] [LowerBound=0 UpperBound=1 ] [NumberOfMF = 2]
[~MFSetInfo]
[MF] [Name=Cold Index=0 Type=LeftShoulderedTriangular ] [Centre=0 RightBound=1 ] [~MF]
[MF] [Name=Warm Index=1 Type=RightShoulderedTriangular ] [LeftBound=0 Centre=1 ] [~MF]
[~MFSet]
[MFSet] [MFSetInfo]
[Name=Wind Index=1 Type=Triangular ] [LowerBound=0 UpperBound=1 ] [NumberOfMF = 2]
[~MFSetInfo]
[MF] [Name=Calm Index=0 Type=LeftShoulderedTriangular ] [Centre=0 RightBound=1 ] [~MF]
[MF] [Name=Windy Index=1 Type=RightShoulderedTriangular ] [LeftBound=0 Centre=1 ] [~MF]
[~MFSet]
[~MFList]
[MFList] [MFListInfo] [VariablesRepresented = 1] [ListName = Outputs] [~MFListInfo]
[MFSet] [MFSetInfo]
[Name=Frost Index=0 Type=Triangular ] [LowerBound=0 UpperBound=1 ] [NumberOfMF = 2]
[~MFSetInfo]
[MF] [Name=Unlikely Index=0 Type=LeftShoulderedTriangular ] [Centre=0 RightBound=1 ] [~MF]
[MF] [Name=Likely Index=1 Type=RightShoulderedTriangular ] [LeftBound=0 Centre=1 ] [~MF]
[~MFSet]
[~MFList]
[RuleList]
IF <temperature IS cold 3> and <Wind is NOT windy 2> THEN <Frost is Likely 4>
if <Temperature is Warm> then <Frost is Unlikely 2.5>
if <Wind is Windy 1.5> then NULL
[~RuleList]
[~FuzzyRules]
)";

TEST_F(EngineAndTools, AHandWrittenRuleFileGivesTheEngineAndBraskTheSameNetwork) {
    dir.Write("hand.rul", kHandWrittenRules);
    Console nb(dir);
    ASSERT_EQ(nb("load FuzzyRules alias r filename (hand.rul)"), "OK");
    // Saving turns the free forms into one fixed form: "<temperature IS cold 3>" comes out as
    // "<Temperature is Cold 3>", with the names spelt as in the membership function lists, the
    // keywords in lower case and "then" on a line of its own.
    ASSERT_EQ(nb("save FuzzyRules alias r filename (written.rul)"), "OK");
    const std::string written = dir.Read("written.rul");
    EXPECT_NE(written.find("if <Temperature is Cold 3> and <Wind is not Windy 2>\n  then <Frost is Likely 4>\n"),
              std::string::npos)
        << written;
    // The atom <Temperature is Warm> was written without a degree, and the saved text shows the
    // value taken for it, 1.
    EXPECT_NE(written.find("if <Temperature is Warm 1>\n  then <Frost is Unlikely 2.5>\n"), std::string::npos);
    EXPECT_NE(written.find("if <Wind is Windy 1.5>\n  then NULL\n"), std::string::npos);
    ASSERT_EQ(nb("load FuzzyRules alias w filename (written.rul)"), "OK");
    ASSERT_EQ(nb("save FuzzyRules alias w filename (again.rul)"), "OK");
    // The fixed form must be stable: once loaded and saved again, it gives the same bytes.
    EXPECT_EQ(dir.Read("again.rul"), written);

    ASSERT_EQ(nb("rinerix rules r network g"), "OK");
    // The rule without consequences still counts: three rules in the file, three rule neurons in
    // the network.
    EXPECT_EQ(nb.Result("query structureof g"), "inputs 2 condition {2, 2} rules 3 action {2} outputs 1");
    ASSERT_EQ(nb("save Nerix alias g filename (engine.wgt)"), "OK");
    // Brask is given the hand-written file itself, not the engine's tidied copy, so its reader has
    // to cope with the same free forms.
    RunResult r = RunProgram(dir, "Brask", {"hand.rul", "brask.wgt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string network = dir.Read("brask.wgt");
    EXPECT_EQ(network, dir.Read("engine.wgt"));
    // Condition 3 (Wind is Windy) feeds rule 0 negated and rule 2 as written; rule 2 has no action.
    EXPECT_TRUE(std::regex_search(network, std::regex(R"(\n +-2 T +0 T +1\.5 T +/\* 3 \*/\n)"))) << network;
    // Conditions are numbered on across the inputs: Cold 0, Warm 1, Calm 2, Windy 3. The row
    // marked 3 above therefore holds one weight per rule: -2 for "NOT windy 2", 0 for the second
    // rule, 1.5 for the third. The row marked 2 here belongs to the third rule and has one weight
    // per output class; NULL leaves both at 0.
    EXPECT_TRUE(std::regex_search(network, std::regex(R"(\n +0 T +0 T +/\* 2 \*/\n)"))) << network;

    // Cold calm nights: frost; warm windy ones: none.
    ASSERT_EQ(nb("load Nerix alias b filename (brask.wgt)"), "OK");
    // The set has inputs and no outputs, since it is only recalled and there is no target to
    // compare with.
    ASSERT_EQ(nb("create Data alias nights inputs 2 outputs 0 rows 2 labels off"), "OK");
    ASSERT_EQ(nb("append alias nights inputs {0, 0}"), "OK");
    ASSERT_EQ(nb("append alias nights inputs {1, 1}"), "OK");
    const auto frost = Recall(nb, "b", "nights");
    ASSERT_EQ(frost.size(), 2u);
    // At {0, 0} Cold is at its centre and Windy at its left bound, so the first rule speaks for
    // Likely; at {1, 1} Warm is at its centre and the second rule speaks for Unlikely. Just the
    // side of 0.5 is checked, not a value.
    EXPECT_GT(frost[0][0], 0.5);
    EXPECT_LT(frost[1][0], 0.5);
}

TEST_F(EngineAndTools, HestlesNetworkIsLoadedTrainedAndSavedByTheEngine) {
    // The parameter file mixes a # line, several entries on one line and a list as a value:
    // InputMF = 3 2 gives the first input three membership functions and the second two, which
    // returns below as condition {3, 2}.
    dir.Write("hestle.par",
              "# a network for the smooth set\nInputs = 2 InputMF = 3 2 Rules = 4\nOutputs = 1 OutputMF = 3\n"
              "MinWeight = -1 MaxWeight = 1 FileName = hestle.wgt\n");
    RunResult r = RunProgram(dir, "Hestle", {"hestle.par"});
    ASSERT_EQ(r.status, 0) << r.err;

    Console nb(dir);
    MakeSet(nb, "d", SmoothRows(), 2);
    ASSERT_EQ(nb("save Data alias d filename (d.dat)"), "OK");
    ASSERT_EQ(nb("load Nerix alias h filename (hestle.wgt)"), "OK");
    EXPECT_EQ(nb.Result("query structureof h"), "inputs 2 condition {3, 2} rules 4 action {3} outputs 1");
    // The round trip is checked before the trainer is created, while h still holds the weights
    // Hestle wrote.
    ASSERT_EQ(nb("save Nerix alias h filename (hestle-again.wgt)"), "OK");
    EXPECT_EQ(dir.Read("hestle-again.wgt"), dir.Read("hestle.wgt"));

    ASSERT_EQ(nb("create BPTrainer alias t network h"), "OK");
    double first = Number(nb.Result("train alias t data d epochs 1 LearningRate 0.5"));
    double later = Number(nb.Result("train alias t data d epochs 40 LearningRate 0.5"));
    EXPECT_LT(later, first);
    ASSERT_EQ(nb("save Nerix alias h filename (trained.wgt)"), "OK");
    RunResult j = RunProgram(dir, "Jorvel", {"trained.wgt", "d.dat"});
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_NEAR(RmsError(j.out), Rms(Targets(SmoothRows(), 2), Recall(nb, "h", "d")), 1e-6);
}

TEST_F(EngineAndTools, LumbraLabelsTheMapTheEngineTrainedAsTheEngineDoes) {
    Console nb(dir);
    // Two clusters with weighted labels (a row's first label counts), and a 3 by 2
    // map trained on them.
    ASSERT_EQ(nb("create Data alias ld inputs 2 outputs 0 rows 8 labels on"), "OK");
    // Each pair is the inputs and the label part of one append command. The variants cover no
    // weights, a weight for each of two labels, and a single weight below 1.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"{0.1, 0.1}", "labels {cold}"},   {"{0.9, 0.85}", "labels {hot, dry} labelweights {1, 0.25}"},
        {"{0.15, 0.05}", "labels {cold}"}, {"{0.85, 0.95}", "labels {hot}"},
        {"{0.05, 0.2}", "labels {cold} labelweights {0.5}"}, {"{0.95, 0.9}", "labels {hot}"}};
    for (const auto& [inputs, labels] : rows) ASSERT_EQ(nb("append alias ld inputs " + inputs + " " + labels), "OK");
    ASSERT_EQ(nb("create Kohonen alias k inputs 2 dimensions 2 mapdim {3, 2}"), "OK");
    ASSERT_EQ(nb("create KohonenTrainer alias kt network k"), "OK");
    // Neighbours first move together, then each unit alone, so that no two units
    // stay so close that the last digits of the file decide between them.
    ASSERT_EQ(nb("train alias kt data ld epochs 10 LearningRate 0.4 neighbourhood {1, 1}"), "OK");
    ASSERT_EQ(nb("train alias kt data ld epochs 15 LearningRate 0.4 neighbourhood {0, 0}"), "OK");
    ASSERT_EQ(nb("save Kohonen alias k filename (k.wgt)"), "OK");
    ASSERT_EQ(nb("save Data alias ld filename (ld.dat)"), "OK");
    ASSERT_EQ(nb("map network k input ld output m"), "OK");
    ASSERT_EQ(nb("save Data alias m filename (engine.map)"), "OK");

    RunResult r = RunProgram(dir, "Lumbra", {"k.wgt", "ld.dat", "lumbra.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The engine mapped with k in memory and Lumbra with k.wgt and ld.dat, so this also shows that
    // both files carry enough for the same result.
    EXPECT_EQ(dir.Read("lumbra.map"), dir.Read("engine.map"));

    // The engine labels new data by Lumbra's map.
    ASSERT_EQ(nb("load Data alias lm filename (lumbra.map)"), "OK");
    EXPECT_EQ(nb.Result("query structureof lm"), "inputs 2 outputs 0 rows 6 datarows 6 labels on");
    EXPECT_EQ(Rows(nb, "lm"), Rows(nb, "m"));
    ASSERT_EQ(nb("load Kohonen alias k2 filename (k.wgt)"), "OK");
    ASSERT_EQ(nb("save Kohonen alias k2 filename (k-again.wgt)"), "OK");
    EXPECT_EQ(dir.Read("k-again.wgt"), dir.Read("k.wgt"));
    // Labelling takes two steps: recall gives the map coordinates of each row as co, then label
    // looks these up in the map lm. The network here is k2, so both the weights and the map have
    // been through files.
    ASSERT_EQ(nb("recall network k2 input ld output co"), "OK");
    ASSERT_EQ(nb("label network k2 map lm coord co output y"), "OK");
    const std::vector<std::string> labelled = Rows(nb, "y");
    ASSERT_EQ(labelled.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The expected name comes from the label text of the row: "cold" if it occurs there,
        // otherwise "hot". The row labelled {hot, dry} thus has to come out as hot, its first
        // label.
        const std::string name = rows[i].second.find("cold") != std::string::npos ? "cold" : "hot";
        EXPECT_NE(labelled[i].find(name), std::string::npos) << i << ": " << labelled[i];
    }
}

} // namespace
} // namespace nimbrel::integration
