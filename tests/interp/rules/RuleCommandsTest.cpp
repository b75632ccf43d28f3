// The fuzzy-rule commands through TInterpreter::ExecuteCommand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interp/CommandFixtures.h"
#include "interp/TestFiles.h"
#include "interp/rules/RuleFiles.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/rules/RuleModel.h"
#include "nbcore/rules/TNetLabel.h"

using namespace nimbrel;
using nimbrel::testing::ReadFile;
using nimbrel::testing::RuleFile;
using nimbrel::testing::ScratchDir;
using nimbrel::testing::WriteFile;

namespace {

// Builds on the source root fixed at build time, so the samples are found from whatever working
// directory the tests run in.
std::string SamplePath(const std::string& name) { return std::string(NIMBREL_SOURCE_DIR) + "/tests/data/rules/" + name; }

// Two inputs with 3 and 2 membership functions, one output with 3, rule links by hand.
std::shared_ptr<TNerix> Network(int rules = 2) {
    // Together 3 + 2 = 5 conditions and 3 actions. Weight vectors set by a test must match: layer
    // 2 holds 5 values per rule neuron and layer 3 holds 3, so one rule needs 5 and 3 values,
    // three rules need 15 and 9.
    const std::vector<int> in{3, 2}, out{3};
    auto net = std::make_shared<TNerix>(2, in, rules, out, 1);
    net->Initialise(0.0, 0.0);
    return net;
}

// Drives single command lines through the interpreter and turns each outcome into one comparable
// string. Tests put objects into the registry, either directly or by command, run the refusals
// against them, and then run the commands that succeed and inspect the registered results. Aliases
// persist within a test, so a name used by a successful command is taken for the rest of it.
class RuleCommands : public nimbrel::testing::InterpFixture {
protected:

    // "code: text": the error text after a failure.
    std::string Run(const std::string& line) {
        // The error text is read only after a negative code; success gives the bare number, so "0"
        // is the reply that Ok waits for.
        int r = interp.ExecuteCommand(line);
        if (r < 0) return std::to_string(r) + ": " + Error();
        return std::to_string(r);
    }
    // A fatal assertion returns only from the function it stands in, so after a failure here the
    // calling test still runs its next line.
    void Ok(const std::string& line) { ASSERT_EQ(Run(line), "0") << line; }
    std::string ClassOf(const std::string& alias) {
        interp.ExecuteCommand("query classof " + alias);
        return Result();
    }

    // The reply is in the form Run builds, code first: "-1: g does not exist".
    struct Case { std::string line, reply; };
    // Every refusal answers -1 with its text and registers nothing.
    void ExpectRefusals(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            // Counted anew for each case, so an object left behind by a refusal is reported at the
            // line that left it. As no case may register anything, all of them see the same set of
            // aliases.
            const int32_t before = interp.Count();
            EXPECT_EQ(Run(c.line), c.reply) << c.line;
            EXPECT_EQ(interp.Count(), before) << c.line;
        }
    }
    // Gives the refusal tests one object of a fitting type and two of other types. Call it once
    // per test, before the commands that name f, x or t.
    void AddObjects() {
        interp.Register("f", Network(), TYPE_NERIX);
        Ok("create Data alias x inputs 1 outputs 1 rows 1 labels off");
        // The payload is a plain int under a network type tag, so t serves only as a taken alias;
        // nothing may fetch it as a network.
        interp.Register("t", std::make_shared<int>(0), TYPE_BP);
    }
    // The result of Find is dereferenced at once here and in Net, so the alias must already be
    // registered and hold the requested type.
    std::shared_ptr<TFuzzyRuleSet> Rules(const std::string& alias) { return interp.Find(alias)->Get<TFuzzyRuleSet>(); }
    std::shared_ptr<TNerix> Net(const std::string& alias) { return interp.Find(alias)->Get<TNerix>(); }
    std::string Path(const std::string& name) { return dir.File(name); }

    // Holds the files the tests write; those under SamplePath are only read.
    ScratchDir dir;
};

TEST_F(RuleCommands, LabelNerix) {
    AddObjects();
    // The cases follow the order of the checks: the network tag, its name, its existence and type,
    // and only then the labels tag and the new alias. Aliases ignore case: F finds f, and X
    // collides with x.
    ExpectRefusals({
        {"labelnerix labels l", "-1: tag network not found"},
        {"labelnerix network rules labels l", "-1: rules is a reserved word"},
        {"labelnerix network g labels l", "-1: g does not exist"},
        {"labelnerix network x labels l", "-1: x is not of type Nerix"},
        {"labelnerix network F", "-1: tag labels not found"},
        {"labelnerix network f labels Method", "-1: Method is a reserved word"},
        {"labelnerix network f labels X", "-1: X already exists"},
    });
    Ok("labelnerix network F labels l");
    EXPECT_EQ(ClassOf("L"), "NerixLabels");
    // The reference points into the registered object and stays valid only as long as l remains
    // registered.
    const TNetLabel& labels = *interp.Find("l")->Get<TNetLabel>();
    // One condition per membership function over both inputs: 3 + 2 = 5.
    EXPECT_EQ(labels.NumConditions(), 5);
    // Indices count from 0 and default names use letters, so input 1 is InputB and action 2 is C.
    EXPECT_EQ(*labels.GetInputName(1), "InputB");
    EXPECT_EQ(*labels.GetActionName(2), "C");
    // The file of the default labels, byte for byte.
    Ok("save NerixLabels alias l filename (" + Path("f.lab") + ")");
    EXPECT_EQ(ReadFile(Path("f.lab")), ReadFile(SamplePath("labels.lab")));
}

TEST_F(RuleCommands, RenerixRefusals) {
    AddObjects();
    Ok("labelnerix network f labels l");
    // Registered under the proper type tag so that it passes the command's own type check. It does
    // not fit f's two inputs, so the refusal has to come from the library during extraction.
    interp.Register("small", std::make_shared<TNetLabel>(1, std::nullopt, 1, std::nullopt), TYPE_NERIXLABELS);
    // Labels are optional but are checked before the rules tag when given, which is why "labels
    // nothing" is reported although rules r follows. Texts are matched exactly, including the
    // wording "not type Nerix" that differs from labelnerix's "not of type Nerix".
    ExpectRefusals({
        {"renerix rules r", "-1: tag network not found"},
        {"renerix network Data rules r", "-1: Data is a reserved word"},
        {"renerix network g rules r", "-1: g does not exist"},
        {"renerix network x rules r", "-1: x is not type Nerix"},
        {"renerix network f labels nothing rules r", "-1: nothing does not exist"},
        {"renerix network f labels x rules r", "-1: x is not of type NerixLabel"},
        {"renerix network f labels l", "-1: tag rules not found"},
        {"renerix network f", "-1: tag rules not found"},
        {"renerix network f rules rows", "-1: rows is a reserved word"},
        {"renerix network f rules L", "-1: L already exists"},
        // The library's refusals come as detail, kind and where-text.
        {"renerix network f labels small rules r",
         "-1: Labels unsuitable for this network Bad Format TNetRule::GetNetMF-inputs"},
    });
}

TEST_F(RuleCommands, RenerixThresholdsAndLabels) {
    // One rule neuron: input A's links 0.2, 0.7, 0.7; input B's 0.4, 0.1; actions 0.9, 0.3, 0.6.
    auto net = Network(1);
    net->SetWeightLayer(2, std::vector<double>{0.2, 0.7, 0.7, 0.4, 0.1});
    net->SetWeightLayer(3, std::vector<double>{0.9, 0.3, 0.6});
    interp.Register("f", net, TYPE_NERIX);
    // Renders a rule set as text by index: operator, then variable.function for each condition,
    // then the action numbers. It reads the antecedent as one flat list of atoms, so it suits
    // extracted rules but not nested ones.
    auto show = [&](const std::string& alias) {
        const TFuzzyRuleSet& set = *Rules(alias);
        std::string s = set.rules->GetName() + ":";
        for (int32_t r = 0; r < set.rules->Count(); ++r) {
            const TRule& rule = set.rules->GetRule(r);
            const TRuleExprList& ante = rule.GetAntecedent()->GetList();
            s += " " + ante.GetOperator();
            for (int32_t k = 0; k < ante.Count(); ++k) {
                const TRuleAtom& a = ante.GetExpression(k).GetAtom();
                s += " " + std::to_string(a.variable) + "." + std::to_string(a.mf);
            }
            s += " =>";
            for (int32_t k = 0; k < rule.GetConsequences()->Count(); ++k)
                s += " " + std::to_string(rule.GetConsequences()->GetConsequence(k).mf);
        }
        return s;
    };
    // Without thresholds every positive link counts.
    Ok("renerix network f rules r0");
    // Each input contributes at most one condition, its strongest link, and a tie goes to the
    // lower index: A's 0.7 at 1 beats the equal one at 2, and B's 0.4 at 0 beats 0.1. Actions are
    // not reduced this way; all three positive links appear.
    EXPECT_EQ(show("r0"), "RENet: and 0.1 1.0 => 0 1 2");
    EXPECT_EQ(ClassOf("r0"), "FuzzyRules");
    // Without a labels tag the sets get the default names.
    EXPECT_EQ(Rules("r0")->inputs->GetMFSet(0)->GetName(), "InputA");
    // Each threshold only where given.
    Ok("renerix network f rules r1 ThresholdIn 0.3");
    EXPECT_EQ(show("r1"), "RENet: and 0.1 1.0 => 0 1 2");
    Ok("renerix network f rules r2 ThresholdIn 0.5");
    // B's best link, 0.4, is below 0.5, so the input drops out of the rule while A's 0.7 stays.
    EXPECT_EQ(show("r2"), "RENet: and 0.1 => 0 1 2");
    // The tags may come in another order. Only the action side is cut here: 0.9 and 0.6 pass 0.5,
    // 0.3 does not, and B's 0.4 is kept.
    Ok("renerix ThresholdOut 0.5 network f rules r3");
    EXPECT_EQ(show("r3"), "RENet: and 0.1 1.0 => 0 2");
    // Six decimals: 0.6999994 passes as 0.699999, 0.6999999 and 0.29999999 as 0.7 and 0.3.
    Ok("renerix network f rules r4 ThresholdIn 0.6999994 ThresholdOut 0.29999999");
    // A link must lie above the threshold, not on it. A's 0.7 exceeds 0.699999, but the action
    // link 0.3 equals the rounded 0.3 and is dropped; against the unrounded 0.29999999 it would
    // have passed.
    EXPECT_EQ(show("r4"), "RENet: and 0.1 => 0 2");
    Ok("renerix network f rules r5 ThresholdIn 0.6999999 ThresholdOut 0.6");
    // With the input threshold rounded to 0.7 no condition survives, and a rule without conditions
    // is left out altogether, although its action link 0.9 is above 0.6.
    EXPECT_EQ(show("r5"), "RENet:");

    // Given labels name the sets and functions.
    Ok("load NerixLabels alias l filename (" + SamplePath("labels.lab") + ")");
    // Renames the registered object in place, so the next command picks up the new name without a
    // reload.
    interp.Find("l")->Get<TNetLabel>()->SetInputName(0, "Temp");
    Ok("renerix network f labels l rules r6");
    EXPECT_EQ(Rules("r6")->inputs->GetMFSet(0)->GetName(), "Temp");
}

TEST_F(RuleCommands, RinerixRefusalsAndNetwork) {
    AddObjects();
    Ok("labelnerix network f labels l");
    WriteFile(Path("ok.rul"), RuleFile("if <Temp is Hot 0.75>\n  then <Fan is High 0.5> and <Fan is not Low 0.25>\n"));
    // The atom names Temp without an "is" part. Like the double negation below, it loads without
    // complaint and is refused only when a network is to be built from it.
    WriteFile(Path("bare.rul"), RuleFile("if <Temp 1>\n  then <Fan is High 0.5>\n"));
    WriteFile(Path("notnot.rul"), RuleFile("if not not <Temp is Hot 0.2>\n  then <Fan is High 0.5>\n"));
    Ok("load FuzzyRules alias r filename (" + Path("ok.rul") + ")");
    Ok("load FuzzyRules alias notnot filename (" + Path("notnot.rul") + ")");
    Ok("load FuzzyRules alias sample filename (" + SamplePath("rules.rul") + ")");
    Ok("load FuzzyRules alias bare filename (" + Path("bare.rul") + ")");
    // The rules part is checked completely before the network part, and the conversion comes last.
    // The new alias may not collide with an object of whatever type, as f and t show. All refusals
    // leave g free for the command after them.
    ExpectRefusals({
        {"rinerix network g", "-1: tag rules not found"},
        {"rinerix rules Nerix network g", "-1: Nerix is a reserved word"},
        {"rinerix rules q network g", "-1: q does not exist"},
        {"rinerix rules x network g", "-1: x is not of type FuzzyRules"},
        {"rinerix rules l network g", "-1: l is not of type FuzzyRules"},
        {"rinerix rules r", "-1: tag network not found"},
        {"rinerix rules r network bias", "-1: bias is a reserved word"},
        {"rinerix rules r network F", "-1: F already exists"},
        {"rinerix rules r network t", "-1: t already exists"},
        {"rinerix rules sample network g", "-1: Antecedent too deep Bad Rule Set TNetRule::InsertRENet"},
        {"rinerix rules notnot network g", "-1: Antecedent too deep Bad Rule Set TNetRule::InsertRENet"},
        {"rinerix rules bare network g",
         "-1: Antecedent atom of rule 1 names no membership function of its variable Bad Rule Set "
         "TNetRule::InsertRENet"},
    });
    Ok("rinerix rules R network g");
    EXPECT_EQ(ClassOf("g"), "Nerix");
    // Unnamed links start at 0.0; "not Low 0.25" is a link of -0.25.
    EXPECT_EQ(Net("g")->GetWeightLayer(2), (std::vector<double>{0.0, 0.75}));
    // Links are stored in the order of the output's functions, not in that of the rule text: the
    // rule names High first, yet Low's -0.25 comes first here.
    EXPECT_EQ(Net("g")->GetWeightLayer(3), (std::vector<double>{-0.25, 0.5}));
    EXPECT_EQ(Net("g")->GetWeightLayer(1), (std::vector<double>{0.0, 1.0}));
}

// The refusals cover the command's own checks, then paths that cannot be opened, then objects the
// writers reject.
TEST_F(RuleCommands, SaveRefusals) {
    AddObjects();
    Ok("labelnerix network f labels l");
    Ok("renerix network f rules r");
    const std::string bad = Path("no/such/dir/f.rul");
    // This is the operating system's own text for a missing path, so these expectations hold where
    // the system words it this way.
    const std::string noSuchFile = ": No such file or directory";
    ExpectRefusals({
        {"save FuzzyRules filename (a.rul)", "-1: tag alias not found"},
        {"save FuzzyRules alias rows filename (a.rul)", "-1: rows is a reserved word"},
        {"save FuzzyRules alias q filename (a.rul)", "-1: object not found"},
        {"save FuzzyRules alias x filename (a.rul)", "-1: object not type FuzzyRules"},
        {"save FuzzyRules alias l filename (a.rul)", "-1: object not type FuzzyRules"},
        {"save FuzzyRules alias r", "-1: cannot find tag filename or bad format"},
        {"save FuzzyRules alias r filename a.rul", "-1: cannot find tag filename or bad format"},
        {"save FuzzyRules alias r filename (" + bad + ")", "-1: cannot save to file " + bad + noSuchFile},
        // The name as it stands between the parentheses, then the reason.
        {"save FuzzyRules alias r filename ( " + bad + " )", "-1: cannot save to file  " + bad + " " + noSuchFile},
        {"save FuzzyRules alias r filename (" + dir.Path().string() + ")",
         "-1: cannot save to file " + dir.Path().string() + ": Is a directory"},
        {"save NerixLabels filename (a.lab)", "-1: tag alias not found"},
        {"save NerixLabels alias labels filename (a.lab)", "-1: labels is a reserved word"},
        {"save NerixLabels alias q filename (a.lab)", "-1: object not found"},
        {"save NerixLabels alias x filename (a.lab)", "-1: object not type NerixLabels"},
        {"save NerixLabels alias r filename (a.lab)", "-1: object not type NerixLabels"},
        {"save NerixLabels alias l filename", "-1: cannot find tag filename or bad format"},
        {"save NerixLabels alias l filename (" + bad + ")", "-1: cannot save to file " + bad + noSuchFile},
    });
    // A failed save must not create the missing parent directories.
    EXPECT_FALSE(std::filesystem::exists(Path("no")));

    // What the file could not read back is refused before the file is touched.
    WriteFile(Path("keep.lab"), "old");
    WriteFile(Path("keep.rul"), "old");
    // Both objects carry the right type tag, so they get past the command's checks and are refused
    // by the file writers: one has no label names, the other is a default-constructed rule set.
    interp.Register("unnamed", std::make_shared<TNetLabel>(1, std::nullopt, 1, std::nullopt), TYPE_NERIXLABELS);
    interp.Register("empty", std::make_shared<TFuzzyRuleSet>(), TYPE_FUZZYRULES);
    ExpectRefusals({
        {"save NerixLabels alias unnamed filename (" + Path("keep.lab") + ")",
         "-1: Input 0 has no label Bad Parameter WriteNerixLabelFile"},
        {"save FuzzyRules alias empty filename (" + Path("keep.rul") + ")",
         "-1: Rule set is incomplete Bad Rule Set TRuleFile::SaveRules"},
    });
    // Opening the file for writing before checking the object would have emptied it.
    EXPECT_EQ(ReadFile(Path("keep.lab")), "old");
    EXPECT_EQ(ReadFile(Path("keep.rul")), "old");
}

TEST_F(RuleCommands, LoadRefusals) {
    AddObjects();
    Ok("labelnerix network f labels l");
    const std::string labels = ReadFile(SamplePath("labels.lab"));
    // Takes the text by value, so the loaded sample stays intact for the next variant. Only the
    // first match is replaced, and the searched text must occur: otherwise find returns npos and
    // replace throws.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    WriteFile(Path("tag.lab"), replace(labels, "[NerixLabels]", "[Labels]"));
    // Condition 4 is InputB's second function, after InputA's 0 to 2 and InputB's first at 3.
    // Renumbered to 0, it clashes with InputA's first.
    WriteFile(Path("twice.lab"), replace(labels, "[Condition=4 Label=B ]", "[Condition=0 Label=B ]"));
    WriteFile(Path("tag.rul"), "[FormatVersion = 1.0]\n[Rules]\n");
    WriteFile(Path("warm.rul"), RuleFile("if <Temp is Warm 1>\n  then NULL\n"));
    WriteFile(Path("empty.rul"), "");
    // Both loaders check alias, then filename, then the file itself. Unlike save, a file that
    // cannot be opened is reported without the system's reason, so a directory and a missing file
    // read alike. The label loader's errors put the detail before the kind, the rule loader's put
    // "Bad Rule File" first.
    ExpectRefusals({
        {"load NerixLabels filename (a.lab)", "-1: cannot find tag alias"},
        {"load NerixLabels alias filename (a.lab)", "-1: filename is a reserved word"},
        {"load NerixLabels alias rules filename (a.lab)", "-1: rules is a reserved word"},
        {"load NerixLabels alias L filename (a.lab)", "-1: alias already exists"},
        {"load NerixLabels alias x filename (a.lab)", "-1: alias already exists"},
        {"load NerixLabels alias n", "-1: tag filename not found"},
        {"load NerixLabels alias n filename (missing.lab)", "-1: Unable to open label file missing.lab"},
        {"load NerixLabels alias n filename ( missing.lab)", "-1: Unable to open label file  missing.lab"},
        {"load NerixLabels alias n filename (" + dir.Path().string() + ")",
         "-1: Unable to open label file " + dir.Path().string()},
        {"load NerixLabels alias n filename (" + Path("tag.lab") + ")", "-1: [NerixLabels] expected"},
        {"load NerixLabels alias n filename (" + Path("twice.lab") + ")",
         "-1: Condition label repeated Bad File Data LoadNerixLabelFile"},
        {"load FuzzyRules filename (a.rul)", "-1: cannot find tag alias"},
        {"load FuzzyRules alias Data filename (a.rul)", "-1: Data is a reserved word"},
        {"load FuzzyRules alias F filename (a.rul)", "-1: alias already exists"},
        {"load FuzzyRules alias n filename a.rul", "-1: tag filename not found"},
        {"load FuzzyRules alias n filename (missing.rul)", "-1: Unable to open fuzzy rules file missing.rul"},
        {"load FuzzyRules alias n filename (" + Path("tag.rul") + ")", "-1: [FUZZYRULES] expected"},
        {"load FuzzyRules alias n filename (" + Path("warm.rul") + ")",
         "-1: Bad Rule File Invalid classification name TRuleFile::LoadAtom"},
        {"load FuzzyRules alias n filename (" + Path("empty.rul") + ")", "-1: [FUZZYRULES] expected"},
    });
}

TEST_F(RuleCommands, SaveLoadSaveKeepsTheBytes) {
    // Spaces inside the parentheses do not become part of the path that is opened, although the
    // error messages repeat them.
    Ok("load FuzzyRules alias r filename ( " + SamplePath("rules.rul") + " )");
    EXPECT_EQ(ClassOf("r"), "FuzzyRules");
    Ok("save FuzzyRules alias r filename (" + Path("a.rul") + ")");
    // Compares every byte, so spacing, number format and order of entries are all fixed by the
    // sample. These rules are too deep for rinerix but must still survive load and save.
    EXPECT_EQ(ReadFile(Path("a.rul")), ReadFile(SamplePath("rules.rul")));
    Ok("load NerixLabels alias l filename (" + SamplePath("labels.lab") + ")");
    EXPECT_EQ(ClassOf("l"), "NerixLabels");
    // The target already exists, so the comparison below also shows that saving replaces the
    // contents and does not append.
    WriteFile(Path("a.lab"), "previous contents");
    Ok("save NerixLabels alias l filename (" + Path("a.lab") + ")");
    EXPECT_EQ(ReadFile(Path("a.lab")), ReadFile(SamplePath("labels.lab")));
}

TEST_F(RuleCommands, NetworkToRulesAndBack) {
    // Three rule neurons, each with links above 0.5 into one condition per
    // input at most and out to one action.
    auto net = Network(3);
    // Values run condition by condition, with one entry per rule neuron: entry c * 3 + r links
    // condition c to rule r. Rule 0 thus has 0.9 at 0, 0.55 at 9 and 0.1 at 12, that is InputA's
    // first function and both of InputB's.
    net->SetWeightLayer(2, std::vector<double>{0.9, 0, 0, 0, 0.7, 0.2, 0, 0, 0.6, 0.55, 0, 0, 0.1, 0, 0.8});
    net->SetWeightLayer(3, std::vector<double>{0.8, 0, 0, 0, 0.6, 0.3, 0, 0, 0.95});
    interp.Register("f", net, TYPE_NERIX);
    Ok("labelnerix network f labels l");
    // Drops 0.2 and 0.1 on the condition side and 0.3 on the action side; 0.55 just stays.
    Ok("renerix network f labels l rules r ThresholdIn 0.5 ThresholdOut 0.5");
    Ok("save FuzzyRules alias r filename (" + Path("f.rul") + ")");
    Ok("load FuzzyRules alias r2 filename (" + Path("f.rul") + ")");
    // Builds from r2, the copy read from the file, so the link values have gone through text on
    // their way back.
    Ok("rinerix rules r2 network g");
    // The new network's shape comes from the rule set alone, since rinerix is given nothing else.
    const TNerixStructure s = Net("g")->GetStructure();
    EXPECT_EQ(s.rules, 3);
    EXPECT_EQ(s.mfPerInput, (std::vector<int>{3, 2}));
    EXPECT_EQ(s.mfPerOutput, (std::vector<int>{3}));
    // The links above the thresholds come back; the rest start at 0.0.
    EXPECT_EQ(Net("g")->GetWeightLayer(2),
              (std::vector<double>{0.9, 0, 0, 0, 0.7, 0, 0, 0, 0.6, 0.55, 0, 0, 0, 0, 0.8}));
    EXPECT_EQ(Net("g")->GetWeightLayer(3), (std::vector<double>{0.8, 0, 0, 0, 0.6, 0, 0, 0, 0.95}));
    EXPECT_EQ(ReadFile(Path("f.rul")).find("if <InputA is A 0.9> and <InputB is A 0.55>\n  then <OutputA is A 0.8>\n") !=
                  std::string::npos,
              true);
}

} // namespace
