// Transcripts of the NB3 console moving knowledge between rules and networks.
#include <gtest/gtest.h>

#include <string>

#include "interp/TestFiles.h"
#include "interp/rules/RuleFiles.h"

using nimbrel::testing::ReadFile;
using nimbrel::testing::RuleFile;
using nimbrel::testing::WriteFile;

namespace {

using RuleConsole = nimbrel::testing::ConsoleTranscript;

// Takes a rule file into a network, labels that network, and extracts rules from it again. The
// first nine commands make up this round trip; the others, up to the alias query, are refused and
// must neither end the session nor disturb the objects. Two failed loads name m, and the query
// then shows that it was never registered.
TEST_F(RuleConsole, RulesToNetworkAndBack) {
    WriteFile(dir.File("in.rul"), RuleFile("if <Temp is Hot 0.75>\n  then <Fan is High 0.5>\n"
                                           "if <Temp is Cold 0.5>\n  then <Fan is Low 1> and <Fan is not High 0.25>\n"));
    std::string out = Run(
        "load FuzzyRules alias r filename (in.rul)\n"
        "query classof r\n"
        "rinerix rules r network g\n"
        "query classof g\n"
        "labelnerix network g labels l\n"
        "query classof l\n"
        "save NerixLabels alias l filename (g.lab)\n"
        "renerix network g labels l rules back ThresholdOut 0.3\n"
        "save FuzzyRules alias back filename (back.rul)\n"
        "rinerix rules r network g\n"
        "renerix network g rules r\n"
        "renerix network g labels r rules s\n"
        "save FuzzyRules alias l filename (l.rul)\n"
        "load NerixLabels alias m filename (missing.lab)\n"
        "load FuzzyRules alias m filename (g.lab)\n"
        "query aliasexists m\n"
        "quit\n");
    // Replies stand in command order, one line each, so a command added above needs its line at
    // the same place. The last prompt is the one that quit answers, without further output.
    EXPECT_EQ(out,
              "NB3>>OK\n"
              "NB3>>Result: FuzzyRules\n"
              "NB3>>OK\n"
              "NB3>>Result: Nerix\n"
              "NB3>>OK\n"
              "NB3>>Result: NerixLabels\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>Error: g already exists\n"
              "NB3>>Error: r already exists\n"
              "NB3>>Error: r is not of type NerixLabel\n"
              "NB3>>Error: object not type FuzzyRules\n"
              "NB3>>Error: Unable to open label file missing.lab\n"
              "NB3>>Error: [FUZZYRULES] expected\n"
              "NB3>>Result: false\n"
              "NB3>>");
    // The negated consequence went in as a negative link, below every
    // threshold, so it does not come back.
    const std::string back = ReadFile(dir.File("back.rul"));
    // The match runs from the opening to the closing list tag, so an extra rule or consequence
    // would break it. Default labels replace the original names: Temp is Hot 0.75 returns as
    // InputA is B 0.75.
    EXPECT_NE(back.find("[RuleList]\n\nif <InputA is B 0.75>\n  then <OutputA is B 0.5>\n\n"
                        "if <InputA is A 0.5>\n  then <OutputA is A 1>\n\n[~RuleList]"),
              std::string::npos)
        << back;
    // The names from in.rul do not reach the label file; labelnerix gave the input its default
    // name.
    EXPECT_NE(ReadFile(dir.File("g.lab")).find("[Input=0 Label=InputA ]"), std::string::npos);
}

} // namespace
