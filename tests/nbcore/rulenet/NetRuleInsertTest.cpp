// Rule insertion, and insertion followed by extraction.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/neuralnets/NetTestUtil.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rules/TRuleFile.h"
#include "nbcore/rulenet/RuleNetTestUtil.h"

using namespace nimbrel;
using nimbrel::testing_rulenet::AddRule;
using nimbrel::testing_rulenet::MakeNerix;
using nimbrel::testing_rulenet::MakeRuleSet;
using nimbrel::testing_rulenet::ShowRules;
using nimbrel::testing_rules::A;
using nimbrel::testing_rules::E;
using nimbrel::testing_rules::ExpectTException;
using nimbrel::testing_rules::L;

namespace {

// Inputs (3, 2), output (3), the two rules of the worked example.
std::unique_ptr<TFuzzyRuleSet> Example() {
    // Rule 0 joins the third function of input 0 with the first of input 1, and rule 1 uses the
    // second function of input 1 alone. Together they leave most links unnamed, so the filler
    // value shows too.
    auto set = MakeRuleSet({3, 2}, {3});
    AddRule(*set, L("and", {E(A(0, 2, 0.8)), E(A(1, 0, 0.6))}), {A(0, 1, 0.9)});
    AddRule(*set, E(A(1, 1, 1.0)), {A(0, 2, 0.5)});
    return set;
}

std::string Extract(TNerix& net, const char* method = "RENerix") {
    // Thresholds stay at their defaults, since the record holds just the method. Anything the
    // method prints is captured and thrown away.
    std::unique_ptr<TFuzzyRuleSet> set;
    auto params = std::make_unique<TKQstructure>("Params");
    params->SetString("method", method);
    testing_rulenet::CapturedStdout quiet;
    TNetRule::ExtractRules(net, set, std::move(params), nullptr);
    return ShowRules(*set);
}

TEST(NetRuleInsert, WorkedExample) {
    auto net = TNetRule::InsertRENet(*Example(), 0.0, 0.0);
    const TNerixStructure s = net->GetStructure();
    // Conditions are the input functions added up, 3 + 2, and there is one rule neuron per rule of
    // the set.
    EXPECT_EQ(s.conditions, 5);
    EXPECT_EQ(s.rules, 2);
    EXPECT_EQ(s.actions, 3);
    EXPECT_EQ(s.mfPerInput, (std::vector<int>{3, 2}));
    EXPECT_EQ(s.mfPerOutput, (std::vector<int>{3}));
    // Condition-major (c * 2 + r) and rule-major (r * 3 + a); every other rule link 0.0.
    EXPECT_EQ(net->GetWeightLayer(2), (std::vector<double>{0, 0, 0, 0, 0.8, 0, 0.6, 0, 0, 1.0}));
    // Rule 0 acts on action 1, at index 1, and rule 1 on action 2, at 1 * 3 + 2 = index 5.
    EXPECT_EQ(net->GetWeightLayer(3), (std::vector<double>{0, 0.9, 0, 0, 0, 0.5}));
    // Centres are the defaults, whatever the rule set's functions say.
    EXPECT_EQ(net->GetWeightLayer(1), (std::vector<double>{0, 0.5, 1, 0, 1}));
    EXPECT_EQ(net->GetWeightLayer(4), (std::vector<double>{0, 0.5, 1}));
}

TEST(NetRuleInsert, MinimumAndMaximumSeedUnnamedLinks) {
    auto set = MakeRuleSet({2}, {2});
    AddRule(*set, E(A(0, 1, 0.75)), {A(0, 0, 0.5)});
    auto flat = TNetRule::InsertRENet(*set, 0.25, 0.25);
    // Condition 1 and action 0 are named by the rule and take its degrees; the other link of each
    // layer keeps the 0.25.
    EXPECT_EQ(flat->GetWeightLayer(2), (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(flat->GetWeightLayer(3), (std::vector<double>{0.5, 0.25}));

    nimbrel::testing::ScriptedRand rand({0, 32767 / 2});
    auto drawn = TNetRule::InsertRENet(*set, -1.0, 1.0);
    // Two condition links and two action links are drawn, the named ones included. The degrees
    // must therefore be written after the random fill, or they would be lost. The centres use no
    // draws.
    EXPECT_EQ(rand.Draws(), 4);
    EXPECT_EQ(drawn->GetWeightValue(2, 1, 0), 0.75);
    EXPECT_EQ(drawn->GetWeightValue(3, 0, 0), 0.5);
    // Reversed bounds are refused by the network's own initialisation, as the place name in the
    // exception shows, and not by the checks on the rule set.
    ExpectTException([&] { TNetRule::InsertRENet(*set, 1.0, -1.0); }, "Minimum weight above maximum weight",
                     "Bad Parameter", "TNerix::Initialise");
}

TEST(NetRuleInsert, NegationAndOverwrites) {
    auto set = MakeRuleSet({3}, {2});
    // A negated atom is minus its degree, "not" over one atom likewise; a
    // later atom on the same link wins.
    AddRule(*set, L("or", {E(A(0, 0, 0.8, true)), E(A(0, 1, 0.3)), E(A(0, 1, 0.4))}), {A(0, 1, 0.6, true)});
    // Overwriting applies to consequences as well: action 0 ends at 0.7.
    AddRule(*set, L("not", {E(A(0, 2, 0.5))}), {A(0, 0, 0.2), A(0, 0, 0.7)});
    // A negated atom under "not" flips the sign twice and gives +0.5. That is the deepest form
    // accepted, a "not" with one atom inside a list.
    AddRule(*set, L("and", {L("not", {E(A(0, 2, 0.5, true))})}), {A(0, 0, 1)});
    auto net = TNetRule::InsertRENet(*set, 0.0, 0.0);
    // Three values per condition, one for each rule. The last three are condition 2: unnamed in
    // rule 0, -0.5 in rule 1 and 0.5 in rule 2.
    EXPECT_EQ(net->GetWeightLayer(2), (std::vector<double>{-0.8, 0, 0, 0.4, 0, 0, 0, -0.5, 0.5}));
    EXPECT_EQ(net->GetWeightLayer(3), (std::vector<double>{0, -0.6, 0.7, 0, 1, 0}));
}

TEST(NetRuleInsert, RefusalsBeforeAnyNetworkIsMade) {
    // Each row pairs one way to damage a good rule set with the exact message, kind and place
    // expected. The spoiler is a plain function pointer, so the lambdas must not capture anything.
    struct Case {
        const char* name;
        void (*spoil)(TFuzzyRuleSet&);
        const char* detail;
        const char* kind;
        const char* where;
    };
    const char* bad = "Bad Rule Set";
    const char* where = "TNetRule::InsertRENet";
    // The rows cover antecedents nested too deeply, atoms that point outside the rule set, empty
    // antecedents, and missing or empty parts of the set. A null antecedent, an empty expression
    // and an empty list share one message, as do a missing rule list and one without rules.
    const Case cases[] = {
        {"antecedent list holds a list",
         [](TFuzzyRuleSet& s) {
             // A link holds a single number, so a list inside a list has no place to go in one
             // rule neuron.
             AddRule(s, L("or", {L("and", {E(A(0, 0)), E(A(1, 0))}), E(A(0, 1))}), {A(0, 0)});
         },
         "Antecedent too deep", bad, where},
        // a double negation is no single link
        {"not over not", [](TFuzzyRuleSet& s) { AddRule(s, L("not", {L("not", {E(A(0, 0, 0.2))})}), {A(0, 0)}); },
         "Antecedent too deep", bad, where},
        {"not over not in a list",
         [](TFuzzyRuleSet& s) { AddRule(s, L("and", {E(A(1, 0)), L("not", {L("not", {E(A(0, 0))})})}), {A(0, 0)}); },
         "Antecedent too deep", bad, where},
        {"not over a list",
         [](TFuzzyRuleSet& s) { AddRule(s, L("not", {L("and", {E(A(0, 0)), E(A(1, 0))})}), {A(0, 0)}); },
         "Antecedent too deep", bad, where},
        {"atom names the variable only",
         [](TFuzzyRuleSet& s) { AddRule(s, L("and", {E(A(0, 0)), E(A(1, -1))}), {A(0, 0)}); },
         "Antecedent atom of rule 3 names no membership function of its variable", bad, where},
        {"membership function beyond the set",
         [](TFuzzyRuleSet& s) { AddRule(s, E(A(1, 2)), {A(0, 0)}); },
         "Antecedent atom of rule 3 names no membership function of its variable", bad, where},
        {"input beyond the list",
         [](TFuzzyRuleSet& s) { AddRule(s, E(A(2, 0)), {A(0, 0)}); },
         "Antecedent atom of rule 3 names no variable of the rule set", bad, where},
        {"negative input",
         [](TFuzzyRuleSet& s) { AddRule(s, E(A(-1, 0)), {A(0, 0)}); },
         "Antecedent atom of rule 3 names no variable of the rule set", bad, where},
        {"consequence names the output only",
         [](TFuzzyRuleSet& s) { AddRule(s, E(A(0, 0)), {A(0, 1), A(0, -1)}); },
         "Consequence atom of rule 3 names no membership function of its variable", bad, where},
        {"consequence beyond the outputs",
         [](TFuzzyRuleSet& s) { AddRule(s, E(A(0, 0)), {A(1, 0)}); },
         "Consequence atom of rule 3 names no variable of the rule set", bad, where},
        {"empty antecedent list",
         [](TFuzzyRuleSet& s) { AddRule(s, L("and", {}), {A(0, 0)}); }, "Empty antecedent in rule 3", bad, where},
        {"no antecedent",
         [](TFuzzyRuleSet& s) { s.rules->InsertRule(TRule(nullptr, std::make_unique<TRuleConsequenceList>())); },
         "Empty antecedent in rule 3", bad, where},
        {"empty antecedent expression",
         [](TFuzzyRuleSet& s) { s.rules->InsertRule(TRule(std::make_unique<TRuleExpression>(), nullptr)); },
         "Empty antecedent in rule 3", bad, where},
        {"no rules", [](TFuzzyRuleSet& s) { s.rules = std::make_unique<TRuleList>("RENet"); },
         "Rule set has no rules", bad, where},
        {"no rule list", [](TFuzzyRuleSet& s) { s.rules.reset(); }, "Rule set has no rules", bad, where},
        {"no inputs", [](TFuzzyRuleSet& s) { s.inputs = std::make_unique<TMFSetList>(0, "Inputs"); },
         "Rule set has no inputs", bad, where},
        {"no input list", [](TFuzzyRuleSet& s) { s.inputs.reset(); }, "Rule set has no inputs", bad, where},
        {"no outputs", [](TFuzzyRuleSet& s) { s.outputs = std::make_unique<TMFSetList>(0, "Outputs"); },
         "Rule set has no outputs", bad, where},
        {"empty set slot", [](TFuzzyRuleSet& s) { s.outputs = std::make_unique<TMFSetList>(1, "Outputs"); },
         "Rule set lacks a membership-function set of its outputs", bad, where},
        {"a variable with one function",
         [](TFuzzyRuleSet& s) {
             // The existing atoms still fit, since they use function 0 of this input, so the
             // rule-set checks pass and the network constructor is what refuses. No weight has
             // been drawn at that point either.
             s.inputs->SetMFSet(0, std::make_unique<TBasicMFSet>("Triangular", "InputA", 1, 0.0, 1.0));
         },
         "Must be >= 2 MF per input", "Bad Parameter", "TNerix::TNerix"},
    };
    for (const Case& c : cases) {
        // A fresh set for each row keeps the damage from adding up. Two valid rules come first, so
        // the rule a spoiler adds is reported as rule 3, counting from one.
        auto set = MakeRuleSet({3, 2}, {2});
        AddRule(*set, E(A(0, 0)), {A(0, 0)});
        AddRule(*set, E(A(1, 1)), {A(0, 1)});
        // The damage must come after the valid rules, because some spoilers replace or reset the
        // rule list and the variables.
        c.spoil(*set);
        // A checked rule set draws nothing: refusals come before the network.
        nimbrel::testing::ScriptedRand rand({1});
        ExpectTException([&] { TNetRule::InsertRENet(*set, -1.0, 1.0); }, c.detail, c.kind, c.where, c.name);
        EXPECT_EQ(rand.Draws(), 0) << c.name;
    }
}

TEST(NetRuleInsert, InsertThenExtractGivesTheRulesBack) {
    auto set = MakeRuleSet({3, 2}, {3, 2});
    // The round trip works because the rules have the form that RENerix produces: "and" lists, at
    // most one positive atom per input, and atoms and actions in neuron order. A lone atom is
    // wrapped in a list for the same reason. Seeding with 0.0 matters as well, since a positive
    // filler would come back as extra atoms.
    AddRule(*set, L("and", {E(A(0, 2, 0.8)), E(A(1, 0, 0.6))}), {A(0, 1, 0.9), A(1, 0, 0.4)});
    AddRule(*set, L("and", {E(A(1, 1))}), {A(0, 2, 0.5)});
    AddRule(*set, L("and", {E(A(0, 0, 0.25))}), {A(1, 1, 0.75)});
    auto net = TNetRule::InsertRENet(*set, 0.0, 0.0);
    EXPECT_EQ(Extract(*net), ShowRules(*set));

    // NodeLocation gives the negated links back as negated atoms.
    auto neg = MakeRuleSet({3, 2}, {2});
    // The -0.8 link would be passed over by RENerix, which wants positive conditions. NodeLocation
    // goes by magnitude and writes "or" lists, so the rules here are stated that way.
    AddRule(*neg, L("or", {E(A(0, 1, 0.8, true)), E(A(1, 0, 0.5))}), {A(0, 1, 0.9)});
    AddRule(*neg, L("or", {E(A(0, 2, 0.3))}), {A(0, 0, 0.2, true), A(0, 1, 0.6)});
    auto negNet = TNetRule::InsertRENet(*neg, 0.0, 0.0);
    EXPECT_EQ(Extract(*negNet, "NodeLocation"), ShowRules(*neg));
}

TEST(NetRuleInsert, ExtractedRulesReinsertedThroughARuleFile) {
    auto net = MakeNerix({3, 2}, 3, {2});
    // Rule neurons are the columns: 0 has 0.9 and 0.5, 1 has 0.7, and 2 has 0.6 and 0.3. No rule
    // has two links to one input or a negative link, so extraction drops no information.
    net->SetWeightLayer(2, std::vector<double>{0.9, 0, 0, 0, 0.7, 0, 0, 0, 0.6, 0.5, 0, 0, 0, 0, 0.3});
    net->SetWeightLayer(3, std::vector<double>{0.8, 0, 0, 0.4, 0.2, 0});
    std::unique_ptr<TFuzzyRuleSet> rules;
    TNetRule::ExtractRules(*net, rules, nullptr, nullptr);
    // A rule neuron without a condition or a consequence would be dropped, and the rebuilt network
    // would then be smaller. Three rules here make the shape comparison below meaningful.
    ASSERT_EQ(rules->rules->Count(), 3);

    // One stream serves for writing and then reading. The weights are compared exactly afterwards,
    // so the text form must carry these degrees without loss.
    std::stringstream file;
    TRuleFile().SaveRules(file, *rules);
    auto loaded = TRuleFile().LoadRules(file);
    // The bounds of 0.0 restore the zeros of the first network, as links at 0 were never written
    // out as atoms.
    auto again = TNetRule::InsertRENet(*loaded, 0.0, 0.0);
    // One rule per rule neuron: the same shape and the same rule links.
    EXPECT_EQ(again->GetStructure().mfPerInput, net->GetStructure().mfPerInput);
    EXPECT_EQ(again->GetStructure().rules, 3);
    EXPECT_EQ(again->GetWeightLayer(2), net->GetWeightLayer(2));
    EXPECT_EQ(again->GetWeightLayer(3), net->GetWeightLayer(3));
}

} // namespace
