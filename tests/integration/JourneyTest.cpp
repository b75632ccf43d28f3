// A user's sessions at the NB3 prompt, from raw numbers to trained networks,
// fuzzy rules and labelled maps, with the files they leave checked on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "integration/Fixtures.h"
#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

// The smooth rows in the user's own units: heat 10 to 40, wind 100 to 400, risk 5.75 to 17.75.
std::vector<std::vector<double>> RawRows() {
    std::vector<std::vector<double>> raw;
    for (const auto& r : SmoothRows()) raw.push_back({10 + 30 * r[0], 100 + 300 * r[1], 5 + 15 * r[2]});
    return raw;
}

std::vector<double> Outputs(const std::string& row) { return RealList(row, "outputs"); }

TEST(Journey, FromRawNumbersToFuzzyRulesAndBack) {
    Scratch dir;
    std::string ruleFile, networkFile;
    {
        Console nb(dir);
        ASSERT_EQ(nb("log start filename (journey.log)"), "OK");

        // Raw data, its statistics, and the data normalised column by column.
        MakeSet(nb, "raw", RawRows(), 2);
        ASSERT_EQ(nb("create DataStats alias st source raw"), "OK");
        const std::string max = nb.Result("query getstats max alias st inputs on outputs on");
        const std::string min = nb.Result("query getstats min alias st inputs on outputs on");
        EXPECT_EQ(max, "inputs {40, 400} outputs {17.75}");
        EXPECT_EQ(min, "inputs {10, 100} outputs {5.75}");
        const std::string inMax = max.substr(7, max.find(" outputs") - 7), inMin = min.substr(7, min.find(" outputs") - 7);
        const std::string outMax = max.substr(max.find("outputs ") + 8), outMin = min.substr(min.find("outputs ") + 8);
        ASSERT_EQ(nb("normalise source raw destination n method linear inputcmaxs " + inMax + " inputcmins " + inMin +
                     " outputcmaxs " + outMax + " outputcmins " + outMin),
                  "OK");
        // The targets the network learns.
        std::vector<std::vector<double>> scaled;
        for (const auto& r : RawRows()) scaled.push_back({(r[0] - 10) / 30, (r[1] - 100) / 300, (r[2] - 5.75) / 12});
        const std::vector<std::string> normalised = Rows(nb, "n");
        ASSERT_EQ(normalised.size(), scaled.size());
        for (size_t i = 0; i < normalised.size(); ++i) {
            auto in = RealList(normalised[i], "inputs"), out = Outputs(normalised[i]);
            EXPECT_NEAR(in[0], scaled[i][0], 1e-12);
            EXPECT_NEAR(in[1], scaled[i][1], 1e-12);
            EXPECT_NEAR(out[0], scaled[i][2], 1e-12);
        }

        // A Nerix network trained by back-propagation: the error falls.
        ASSERT_EQ(nb("create Nerix alias f inputs 2 condition {3, 3} rules 5 outputs 1 action {3}"), "OK");
        ASSERT_EQ(nb("create BPTrainer alias t network f"), "OK");
        EXPECT_EQ(nb.Result("query classof t"), "NerixBP");
        std::vector<double> errors;
        errors.push_back(Number(nb.Result("train alias t data n epochs 1 LearningRate 0.5 Momentum 0.3")));
        for (int i = 0; i < 3; ++i)
            errors.push_back(Number(nb.Result("train alias t data n epochs 20 LearningRate 0.5 Momentum 0.3")));
        for (size_t i = 1; i < errors.size(); ++i) EXPECT_LT(errors[i], errors[i - 1]) << i;

        // Saved, loaded, recalled: the loaded network answers as the trained one.
        ASSERT_EQ(nb("save Nerix alias f filename (f.wgt)"), "OK");
        ASSERT_EQ(nb("load Nerix alias f2 filename (f.wgt)"), "OK");
        const auto trained = Recall(nb, "f", "n"), loaded = Recall(nb, "f2", "n");
        ASSERT_EQ(loaded.size(), trained.size());
        for (size_t i = 0; i < trained.size(); ++i) EXPECT_NEAR(loaded[i][0], trained[i][0], 1e-12);
        const double error = Rms(Targets(scaled, 2), loaded);
        EXPECT_NEAR(EngineError(nb, "f2", "n"), error, 1e-7);

        // The outputs back in the user's units.
        ASSERT_EQ(nb("recall network f2 input n output o"), "OK");
        ASSERT_EQ(nb("denormalise source o destination risk method linear outputcmaxs " + outMax + " outputcmins " + outMin),
                  "OK");
        std::vector<std::vector<double>> risk;
        for (const auto& row : Rows(nb, "risk")) risk.push_back(Outputs(row));
        EXPECT_NEAR(Rms(Targets(RawRows(), 2), risk), 12 * error, 1e-9);

        // Rules out of the network, saved with its labels.
        ASSERT_EQ(nb("labelnerix network f2 labels l"), "OK");
        ASSERT_EQ(nb("renerix network f2 labels l rules r"), "OK");
        ASSERT_EQ(nb("save FuzzyRules alias r filename (f.rul)"), "OK");
        ASSERT_EQ(nb("save NerixLabels alias l filename (f.lab)"), "OK");
        ruleFile = dir.Read("f.rul");
        const std::regex ruleStart(R"(\nif <)");
        const auto rules = std::distance(std::sregex_iterator(ruleFile.begin(), ruleFile.end(), ruleStart),
                                         std::sregex_iterator());
        ASSERT_GT(rules, 0) << ruleFile;

        // Rules into a new network, and out of it again: the same rule file.
        ASSERT_EQ(nb("rinerix rules r network g"), "OK");
        EXPECT_EQ(nb.Result("query structureof g"),
                  "inputs 2 condition {3, 3} rules " + std::to_string(rules) + " action {3} outputs 1");
        ASSERT_EQ(nb("renerix network g rules rg"), "OK");
        ASSERT_EQ(nb("save FuzzyRules alias rg filename (g.rul)"), "OK");
        EXPECT_EQ(dir.Read("g.rul"), ruleFile);

        // The rule file and the label file read back: the same rules and the
        // network they give answers as the one made in memory, but for the
        // rounding of the degrees to six digits.
        ASSERT_EQ(nb("load FuzzyRules alias rf filename (f.rul)"), "OK");
        ASSERT_EQ(nb("load NerixLabels alias lf filename (f.lab)"), "OK");
        ASSERT_EQ(nb("save FuzzyRules alias rf filename (f-again.rul)"), "OK");
        ASSERT_EQ(nb("save NerixLabels alias lf filename (f-again.lab)"), "OK");
        EXPECT_EQ(dir.Read("f-again.rul"), ruleFile);
        EXPECT_EQ(dir.Read("f-again.lab"), dir.Read("f.lab"));
        ASSERT_EQ(nb("renerix network f2 labels lf rules rl"), "OK");
        ASSERT_EQ(nb("save FuzzyRules alias rl filename (lf.rul)"), "OK");
        EXPECT_EQ(dir.Read("lf.rul"), ruleFile);
        ASSERT_EQ(nb("rinerix rules rf network gf"), "OK");
        const auto fromMemory = Recall(nb, "g", "n"), fromFile = Recall(nb, "gf", "n");
        for (size_t i = 0; i < fromMemory.size(); ++i) EXPECT_NEAR(fromFile[i][0], fromMemory[i][0], 1e-5);

        // The network made from rules is a starting point for more training.
        ASSERT_EQ(nb("create BPTrainer alias tg network gf"), "OK");
        double start = Number(nb.Result("train alias tg data n epochs 1 LearningRate 0.5"));
        double later = Number(nb.Result("train alias tg data n epochs 40 LearningRate 0.5"));
        EXPECT_LT(later, start);
        ASSERT_EQ(nb("save Nerix alias gf filename (refined.wgt)"), "OK");
        networkFile = dir.Read("refined.wgt");
        ASSERT_EQ(nb("log stop"), "OK");
        EXPECT_EQ(nb.Quit(), 0);
    }

    // The log replays the session: the same files again.
    const std::string log = dir.Read("journey.log");
    EXPECT_EQ(log.find("Error: "), std::string::npos) << log;
    EXPECT_NE(log.find("save FuzzyRules alias r filename (f.rul)\n"), std::string::npos);
    for (const char* name : {"f.rul", "refined.wgt", "g.rul"}) std::filesystem::remove(dir.Path(name));
    Console replay(dir);
    EXPECT_EQ(replay("run filename (journey.log)"), "OK");
    EXPECT_EQ(dir.Read("f.rul"), ruleFile);
    EXPECT_EQ(dir.Read("g.rul"), ruleFile);
    EXPECT_EQ(dir.Read("refined.wgt"), networkFile);
}

TEST(Journey, AnMLPByBackPropagationAndByTheGeneticAlgorithm) {
    Scratch dir;
    Console nb(dir);
    MakeSet(nb, "d", SmoothRows(), 2);
    ASSERT_EQ(nb("create MLP alias m inputs 2 layers 3 hidden {5} outputs 1 bias on"), "OK");
    ASSERT_EQ(nb("copy source m destination start"), "OK");
    ASSERT_EQ(nb("create BPTrainer alias mt network m"), "OK");
    EXPECT_EQ(nb.Result("query classof mt"), "BP");
    double first = Number(nb.Result("train alias mt data d epochs 1 LearningRate 0.5"));
    double later = Number(nb.Result("train alias mt data d epochs 300 LearningRate 0.5"));
    EXPECT_LT(later, first);
    EXPECT_NEAR(EngineError(nb, "m", "d"), Rms(Targets(SmoothRows(), 2), Recall(nb, "m", "d")), 1e-7);
    ASSERT_EQ(nb("save MLP alias m filename (m.wgt)"), "OK");
    ASSERT_EQ(nb("load MLP alias mback filename (m.wgt)"), "OK");
    EXPECT_NEAR(EngineError(nb, "mback", "d"), EngineError(nb, "m", "d"), 1e-7);

    // Genetic training of the untrained copy and of a Nerix network: the best
    // error never rises from run to run (the best individual is kept), and the
    // network taken out has that error.
    ASSERT_EQ(nb("create Nerix alias f inputs 2 condition {3, 3} rules 4 outputs 1 action {3}"), "OK");
    struct Run {
        const char* network;
        const char* trainer;
        const char* kind;
        const char* create;
        const char* train;
    };
    const Run runs[] = {
        {"start", "ga", "MLPGA", "minweight -3 maxweight 3 population 30", "generations 4"},
        {"f", "fga", "NerixGA", "minweight -2 maxweight 2 population 20",
         "generations 4 selection tournament mutation 0.01 crossover 2"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.kind);
        const std::string trainer = run.trainer;
        ASSERT_EQ(nb("create GATrainer alias " + trainer + " network " + run.network + " " + run.create), "OK");
        EXPECT_EQ(nb.Result("query classof " + trainer), run.kind);
        const double e1 = Number(nb.Result("train alias " + trainer + " data d " + run.train));
        const double e2 = Number(nb.Result("train alias " + trainer + " data d " + run.train));
        EXPECT_LE(e2, e1);
        ASSERT_EQ(nb("gettrained source " + trainer + " destination " + trainer + "best"), "OK");
        EXPECT_NEAR(Rms(Targets(SmoothRows(), 2), Recall(nb, trainer + "best", "d")), e2, 1e-6 * e2);
        // The trainer works on its own copies: it trains on without its network.
        ASSERT_EQ(nb("destroy " + std::string(run.network)), "OK");
        EXPECT_LE(Number(nb.Result("train alias " + trainer + " data d generations 1")), e2);
    }
}

TEST(Journey, AKohonenMapTrainedMappedAndUsedToLabelNewData) {
    Scratch dir;
    Console nb(dir);
    ASSERT_EQ(nb("create Data alias days inputs 2 outputs 0 rows 9 labels on"), "OK");
    const char* const rows[] = {
        "inputs {0.1, 0.1} labels {cold}",   "inputs {0.15, 0.2} labels {cold}", "inputs {0.05, 0.1} labels {cold}",
        "inputs {0.9, 0.9} labels {hot}",    "inputs {0.85, 0.8} labels {hot}",  "inputs {0.95, 0.85} labels {hot}",
        "inputs {0.1, 0.9} labels {windy}", "inputs {0.2, 0.85} labels {windy}", "inputs {0.15, 0.95} labels {windy}"};
    for (const char* row : rows) ASSERT_EQ(nb(std::string("append alias days ") + row), "OK");
    ASSERT_EQ(nb("create Kohonen alias k inputs 2 dimensions 2 mapdim {3, 3}"), "OK");
    ASSERT_EQ(nb("create KohonenTrainer alias kt network k"), "OK");
    ASSERT_EQ(nb("train alias kt data days epochs 10 LearningRate 0.5 neighbourhood {1, 1}"), "OK");
    ASSERT_EQ(nb("train alias kt data days epochs 20 LearningRate 0.2 neighbourhood {0, 0}"), "OK");
    ASSERT_EQ(nb("map network k input days output lm"), "OK");
    EXPECT_EQ(nb.Result("query structureof lm"), "inputs 2 outputs 0 rows 9 datarows 9 labels on");

    // Every label reached the map, each kind of day in units of its own.
    const std::vector<std::string> units = Rows(nb, "lm");
    std::map<std::string, double> totals;
    for (const auto& unit : units) {
        std::smatch m;
        if (!std::regex_search(unit, m, std::regex(R"(labels \{(\w+)\} labelweights \{(\S+)\})"))) continue;
        totals[m[1]] += Number(m[2]);
    }
    EXPECT_EQ(totals, (std::map<std::string, double>{{"cold", 3.0}, {"hot", 3.0}, {"windy", 3.0}}));

    // New days labelled by the map.
    ASSERT_EQ(nb("create Data alias new inputs 2 outputs 0 rows 3 labels off"), "OK");
    ASSERT_EQ(nb("append alias new inputs {0.12, 0.14}"), "OK");
    ASSERT_EQ(nb("append alias new inputs {0.88, 0.92}"), "OK");
    ASSERT_EQ(nb("append alias new inputs {0.12, 0.88}"), "OK");
    ASSERT_EQ(nb("recall network k input new output coords"), "OK");
    EXPECT_EQ(nb.Result("query structureof coords"), "inputs 2 outputs 2 rows 3 datarows 3 labels off");
    ASSERT_EQ(nb("label network k map lm coord coords output named"), "OK");
    const std::vector<std::string> named = Rows(nb, "named");
    ASSERT_EQ(named.size(), 3u);
    EXPECT_NE(named[0].find("labels {cold}"), std::string::npos) << named[0];
    EXPECT_NE(named[1].find("labels {hot}"), std::string::npos) << named[1];
    EXPECT_NE(named[2].find("labels {windy}"), std::string::npos) << named[2];
}

} // namespace
} // namespace nimbrel::integration
