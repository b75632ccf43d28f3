// The engine library carries the console's interpreter: one script gives the
// same replies through the three C functions as at the NB3 prompt, and the
// files either writes are the same.
#include <gtest/gtest.h>

#include <regex>

#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

// Nothing here seeds from the clock, so both runs draw the same weights.
std::vector<std::string> Script(const std::string& prefix) {
    // The parenthesis opened here is closed by each command that appends its file name: with the
    // prefix /tmp/x/console- the first save goes to "filename (/tmp/x/console-net.wgt)".
    const std::string file = "filename (" + prefix;
    return {
        "create Data alias d inputs 2 outputs 1 rows 6 labels off",
        "append alias d inputs {0.1, 0.2} outputs {0.15}",
        "append alias d inputs {0.9, 0.1} outputs {0.85}",
        "append alias d inputs {0.5, 0.5} outputs {0.45}",
        "append alias d inputs {0.2, 0.9} outputs {0.1}",
        "append alias d inputs {0.8, 0.8} outputs {0.65}",
        "query structureof d",
        "create DataStats alias s source d",
        "query getstats average alias s inputs on outputs on",
        "normalise source d destination n method linear inputgmax 1 inputgmin 0",
        "create Nerix alias f inputs 2 condition {3, 3} rules 4 outputs 1 action {3}",
        "query structureof f",
        "create BPTrainer alias t network f",
        "train alias t data n epochs 60 LearningRate 0.5 Momentum 0.3",
        "create LWFTrainer alias w network f",
        "train alias w data n epochs 3 decay 0.001",
        "gettrained source w destination fw",
        "recall network fw input n output o",
        "resetdata alias o",
        "query getnextrow o",
        "query getnextrow o",
        "save Nerix alias fw " + file + "net.wgt)",
        "load Nerix alias fw2 " + file + "net.wgt)",
        "labelnerix network fw2 labels l",
        "renerix network fw2 labels l rules r",
        "save FuzzyRules alias r " + file + "rules.rul)",
        "save NerixLabels alias l " + file + "labels.lab)",
        "load FuzzyRules alias r2 " + file + "rules.rul)",
        "rinerix rules r2 network g",
        "query structureof g",
        "save Data alias o " + file + "out.dat)",
        "create Kohonen alias k inputs 2 dimensions 2 mapdim {2, 2}",
        "create KohonenTrainer alias kt network k",
        "train alias kt data d epochs 4 LearningRate 0.3 neighbourhood {1, 1}",
        "recall network k input d output c",
        "query getnextrow c",
        "query classof kt",
        "copy source kt destination kt2",
        "destroy f",
        "train alias t data n epochs 1",
        "frobnicate",
        "load Data alias x " + file + "missing.dat)",
        "query aliasexists fw",
        "purge",
        "query aliasexists fw",
    };
}

// Both runs write into one folder, kept apart by the prefixes console- and library-. The replies
// are compared first, pair by pair, then a few are checked for their content, as two runs that
// failed alike would also agree.
TEST(EngineLibrary, GivesTheConsolesRepliesAndFiles) {
    Scratch dir;
    // The names are given with their full folder, because EngineLibraryReplies is handed the
    // script and no folder to work in.
    const std::string base = dir.Dir().string() + "/";
    std::vector<std::string> consoleReplies;
    {
        // The inner block ends the console before the library runs, so the two never overlap.
        Console nb(dir);
        for (const auto& line : Script(base + "console-")) consoleReplies.push_back(nb(line));
    }
    std::vector<std::string> libraryReplies = EngineLibraryReplies(Script(base + "library-"));
    ASSERT_EQ(libraryReplies.size(), consoleReplies.size());
    // The script without a prefix serves as the list of keys: the prefix changes the texts but not
    // the number or order of the lines, so index i means the same command in all three vectors.
    const std::vector<std::string> lines = Script("");
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only the file names in texts may differ.
        std::string fromLibrary = std::regex_replace(libraryReplies[i], std::regex("library-"), "console-");
        // The reply to a failed load can name its file, so library-missing.dat has been turned
        // into console-missing.dat before this comparison.
        EXPECT_EQ(fromLibrary, consoleReplies[i]) << lines[i];
    }
    // A few replies that show the script did what it says.
    auto replyTo = [&](const std::string& line) {
        // The first match wins, so for a command that occurs twice, such as "query aliasexists
        // fw", this gives the earlier reply; the later one is read with back() below.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return consoleReplies[i];
        // A std::string, not a bare literal: both returns must have the same type for the lambda's
        // return type to be deduced.
        return std::string("(no such line)");
    };
    // rows is the capacity of 6 the set was created with, datarows the five rows appended.
    EXPECT_EQ(replyTo("query structureof d"), "Result: inputs 2 outputs 1 rows 6 datarows 5 labels off");
    EXPECT_TRUE(std::regex_match(replyTo("train alias t data n epochs 60 LearningRate 0.5 Momentum 0.3"),
                                 std::regex(R"(Result: 0\.\d{8})")));
    EXPECT_EQ(replyTo("rinerix rules r2 network g"), "OK");
    EXPECT_TRUE(std::regex_match(replyTo("query structureof g"),
                                 std::regex(R"(Result: inputs 2 condition \{3, 3\} rules [1-9]\d* action \{3\} outputs 1)")));
    EXPECT_EQ(replyTo("train alias kt data d epochs 4 LearningRate 0.3 neighbourhood {1, 1}"), "OK");
    EXPECT_EQ(replyTo("copy source kt destination kt2"), "Error: cannot copy this type of object");
    // The trainer outlives its network: f was destroyed one line earlier in the script, so t must
    // answer with an error.
    EXPECT_EQ(replyTo("train alias t data n epochs 1").rfind("Error: ", 0), 0u);
    EXPECT_EQ(replyTo("frobnicate"), "Error: Unknown command");
    // The last line of the script asks for fw after purge, which must have removed it.
    EXPECT_EQ(consoleReplies.back(), "Result: false");
    size_t failures = 0;
    for (const auto& reply : consoleReplies) failures += reply.rfind("Error: ", 0) == 0;
    // The four are the copy of the trainer, the training after f was destroyed, the unknown
    // command and the missing file. A fifth would be a command that failed the same way in both
    // runs, which the comparison above cannot see.
    EXPECT_EQ(failures, 4u);

    // These are the files of the script's four save commands; a save added there needs its name
    // here to be compared.
    for (const char* name : {"net.wgt", "rules.rul", "labels.lab", "out.dat"}) {
        ASSERT_TRUE(dir.Exists(std::string("console-") + name)) << name;
        EXPECT_EQ(dir.Read(std::string("library-") + name), dir.Read(std::string("console-") + name)) << name;
    }
}

} // namespace
} // namespace nimbrel::integration
