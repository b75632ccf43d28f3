// Rule extraction by RENerix, NodeLocation and Corvask2.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rulenet/RuleNetTestUtil.h"

using namespace nimbrel;
using nimbrel::testing_rulenet::MakeNerix;
using nimbrel::testing_rulenet::ShowRules;
using nimbrel::testing_rules::ExpectTException;

namespace {

// Builds a method record from key and value pairs. Values go in as text, numbers included, so
// extraction has to parse them and a bad number surfaces there.
std::unique_ptr<TKQstructure> Params(std::initializer_list<std::pair<const char*, const char*>> fields) {
    auto p = std::make_unique<TKQstructure>("Params");
    for (const auto& [k, v] : fields) p->SetString(k, v);
    return p;
}

// Extracts with the given record, the default labels and nothing printed checked.
std::string Extract(TNerix& net, std::unique_ptr<TKQstructure> params) {
    // The set starts null and is filled by the call, which also takes over the record. A null
    // record is accepted and means defaults. ShowRules puts one rule on a line, so an empty string
    // means that no rule came out.
    std::unique_ptr<TFuzzyRuleSet> set;
    testing_rulenet::CapturedStdout quiet;
    TNetRule::ExtractRules(net, set, std::move(params), nullptr);
    return ShowRules(*set);
}

// One input (3 MFs), one output (2 MFs), one rule neuron.
std::unique_ptr<TNerix> OneRule(double c0, double c1, double c2, double a0, double a1) {
    auto net = MakeNerix({3}, 1, {2});
    // Weight layer 2 runs from conditions to rules and layer 3 from rules to actions. With a
    // single rule neuron, the vectors are simply in membership-function order.
    net->SetWeightLayer(2, std::vector<double>{c0, c1, c2});
    net->SetWeightLayer(3, std::vector<double>{a0, a1});
    return net;
}

TEST(NetRuleExtract, RENerixTakesTheFirstStrongestPerInput) {
    // B and C tie at 0.7 and the earlier one wins. ThresholdIn alone leaves the output threshold
    // at its default, so the action at 0.3 still passes.
    auto net = OneRule(0.2, 0.7, 0.7, 0.9, 0.3);
    EXPECT_EQ(Extract(*net, Params({{"ThresholdIn", "0.5"}})),
              "and(InputA.B:0.7) => OutputA.A:0.9, OutputA.B:0.3");
    // Only actions above threshold out count; those that pass keep neuron order.
    EXPECT_EQ(Extract(*net, Params({{"ThresholdOut", "0.5"}})), "and(InputA.B:0.7) => OutputA.A:0.9");
    // All condition links at or below 0, or nothing above threshold out: no rule.
    EXPECT_EQ(Extract(*OneRule(0.0, -0.4, -1.0, 0.9, 0.3), nullptr), "");
    // A negative threshold does not admit these links: a condition has to be above 0 to be chosen,
    // whatever the record says.
    EXPECT_EQ(Extract(*OneRule(0.0, -0.4, -1.0, 0.9, 0.3), Params({{"threshold", "-5"}})), "");
    // Both comparisons are strict: 0.9 is not above 0.9, nor 0.7 above 0.7, so the rule loses its
    // consequence in one case and its condition in the other.
    EXPECT_EQ(Extract(*net, Params({{"ThresholdOut", "0.9"}})), "");
    EXPECT_EQ(Extract(*net, Params({{"ThresholdIn", "0.7"}})), "");
}

TEST(NetRuleExtract, RENerixOfSeveralRulesAndInputs) {
    auto net = MakeNerix({3, 2}, 3, {3});
    // Condition-major: c * 3 + r.
    net->SetWeightLayer(2, std::vector<double>{
                               0.1, 0.0, 0.9,   // input 0, MF A
                               0.8, 0.0, 0.9,   // input 0, MF B
                               0.0, 0.0, 0.2,   // input 0, MF C
                               0.0, 0.6, 0.0,   // input 1, MF A
                               0.3, -0.6, 0.0,  // input 1, MF B
                           });
    // Rule-major, r * 3 + a. Weights above 1, such as 1.5, come out as degrees unclipped.
    net->SetWeightLayer(3, std::vector<double>{
                               0.0, 0.5, 0.0,   // rule 0
                               1.5, 0.0, 0.25,  // rule 1
                               0.0, 0.0, 0.0,   // rule 2: no consequence
                           });
    std::unique_ptr<TFuzzyRuleSet> set;
    TNetRule::ExtractRules(*net, set, nullptr, nullptr);
    EXPECT_EQ(set->rules->GetName(), "RENet");
    EXPECT_EQ(ShowRules(*set), "and(InputA.B:0.8, InputB.B:0.3) => OutputA.B:0.5\n"
                               "and(InputB.A:0.6) => OutputA.A:1.5, OutputA.C:0.25");
    EXPECT_EQ(set->inputs->GetMFSet(1)->GetName(), "InputB");
    EXPECT_EQ(set->outputs->GetMFSet(0)->GetMF(2)->GetName(), "C");
}

TEST(NetRuleExtract, ThresholdRecordAndGivenLabels) {
    auto net = OneRule(0.4, 0.2, 0.1, 0.55, 0.7);
    // "threshold" sets both; "thresholdout" overrides it wherever it stands.
    EXPECT_EQ(Extract(*net, Params({{"threshold", "0.3"}, {"thresholdout", "0.6"}})),
              "and(InputA.A:0.4) => OutputA.B:0.7");
    EXPECT_EQ(Extract(*net, Params({{"THRESHOLDOUT", "0.6"}, {"Threshold", "0.3"}})),
              "and(InputA.A:0.4) => OutputA.B:0.7");
    // With both thresholds at 0.5 the best condition, 0.4, is too weak, although both actions
    // would pass.
    EXPECT_EQ(Extract(*net, Params({{"threshold", "0.5"}})), "");
    ExpectTException([&] { Extract(*net, Params({{"ThresholdIn", "high"}})); }, "high is not a double", "",
                     "str2doubleThrow");

    auto labels = TNetRule::MakeDefaultLabels(*net);
    labels->SetInputName(0, "Temp");
    labels->SetConditionName(0, "Cold");
    labels->SetOutputName(0, "Fan");
    labels->SetActionName(1, "High");
    std::unique_ptr<TFuzzyRuleSet> set;
    // Labels are passed as a plain pointer and stay with the caller, unlike the record, which is
    // moved in.
    TNetRule::ExtractRules(*net, set, Params({{"thresholdout", "0.6"}}), labels.get());
    EXPECT_EQ(ShowRules(*set), "and(Temp.Cold:0.4) => Fan.High:0.7");

    auto wrong = TNetRule::MakeDefaultLabels(*MakeNerix({3, 2}, 1, {2}));
    // Cleared first, so that the non-null check below shows what this failing call made itself.
    set.reset();
    ExpectTException([&] { TNetRule::ExtractRules(*net, set, nullptr, wrong.get()); },
                     "Labels unsuitable for this network", "Bad Format", "TNetRule::GetNetMF-inputs");
    ASSERT_NE(set, nullptr); // what was made before the failure is the caller's
    EXPECT_EQ(set->rules, nullptr);
}

TEST(NetRuleExtract, NodeLocationTakesStrongLinksEitherWay) {
    auto net = MakeNerix({3, 2}, 2, {2});
    // Condition-major, c * 2 + r. Magnitude is compared and the sign becomes a negation: for rule
    // 0, -0.8 gives !InputA.B:0.8, while 0.5 and -0.5 only equal the threshold and drop out. The
    // same holds for its actions, where -0.7 is taken and 0.2 is not.
    net->SetWeightLayer(2, std::vector<double>{
                               0.9, 0.0,   // 0 A
                               -0.8, 0.1,  // 0 B
                               0.5, 0.0,   // 0 C: exactly the threshold is not taken
                               -0.5, 0.0,  // 1 A
                               0.6, 0.0,   // 1 B
                           });
    net->SetWeightLayer(3, std::vector<double>{-0.7, 0.2, 0.9, 0.9});
    std::unique_ptr<TFuzzyRuleSet> set;
    testing_rulenet::CapturedStdout capture;
    TNetRule::ExtractRules(*net, set, Params({{"method", "nodelocation"}, {"threshold", "0.5"}}), nullptr);
    const std::string printed = capture.Take();
    // Two index tables of (variable, function): five lines for the conditions, then two for the
    // actions.
    EXPECT_EQ(printed, "0 0\n0 1\n0 2\n1 0\n1 1\n0 0\n0 1\n");
    EXPECT_EQ(set->rules->GetName(), "RENet");
    // Rule 1 has only weak condition links: no rule.
    EXPECT_EQ(ShowRules(*set), "or(InputA.A:0.9, !InputA.B:0.8, InputB.B:0.6) => !OutputA.A:0.7");

    // A negative threshold makes every link an atom.
    set.reset();
    {
        testing_rulenet::CapturedStdout quiet;
        // A magnitude of 0 is above -0.1, so even absent influence is listed as a degree of 0. The
        // method name is matched without regard to case.
        TNetRule::ExtractRules(*net, set, Params({{"method", "NODELOCATION"}, {"threshold", "-0.1"}}), nullptr);
    }
    ASSERT_EQ(set->rules->Count(), 2);
    EXPECT_EQ(testing_rules::ShowRule(set->rules->GetRule(1), *set),
              "or(InputA.A:0, InputA.B:0.1, InputA.C:0, InputB.A:0, InputB.B:0) => OutputA.A:0.9, OutputA.B:0.9");
}

TEST(NetRuleExtract, NodeLocationOnANetworkWithoutFuzzyLayers) {
    TMLPNetwork mlp(3, {2, 2, 1}, true);
    // The other links keep their initial 0, so just hidden neuron 1 yields a rule. Without fuzzy
    // layers an atom names its variable alone, and the zero bias links add nothing.
    mlp.GetConnections(1, 2).GetWeight(0, 1)[0] = 0.75;
    mlp.GetConnections(2, 3).GetWeight(1, 0)[0] = -0.5;
    std::unique_ptr<TFuzzyRuleSet> set;
    testing_rulenet::CapturedStdout capture;
    TNetRule::ExtractRules(mlp, set, Params({{"method", "NodeLocation"}, {"threshold", "0.25"}}), nullptr);
    EXPECT_EQ(capture.Take(), ""); // no fuzzy layer, no tables printed
    EXPECT_EQ(ShowRules(*set), "or(InputA:0.75) => !OutputA:0.5");
    ExpectTException([&] { TNetRule::RENerix(mlp, 0, 0); }, "RENerix only works on Nerix", "Invalid Network Type",
                     "TNetRule::RENerix");
    ExpectTException([&] { TNetRule::Corvask2(mlp, 0); }, "Corvask2 needs condition and action layers",
                     "Invalid Network Type", "TNetRule::Corvask2");
}

TEST(NetRuleExtract, Corvask2SumsPathsPerConditionAndAction) {
    auto net = MakeNerix({2, 2}, 2, {3});
    // Each printed sum adds weight products over the rule neurons. For c0 and action A: 1.0 * 0.4
    // + 0.5 * 0.2 = 0.5. For c2 and action C: -1.0 * -0.2 + 1.0 * 0.6 = 0.8.
    net->SetWeightLayer(2, std::vector<double>{1.0, 0.5, 0.0, 0.0, -1.0, 1.0, 0.25, 0.25});
    net->SetWeightLayer(3, std::vector<double>{0.4, 0.0, -0.2, 0.2, 0.6, 0.6});
    std::unique_ptr<TFuzzyRuleSet> set;
    testing_rulenet::CapturedStdout capture;
    // The sums 0.5, 0.6 and 0.8 exceed ThresholdIn and become rules; the 0.3 equals it and does
    // not. A ThresholdOut of 9 blocks none of them.
    TNetRule::ExtractRules(*net, set, Params({{"Method", "corvask2"}, {"ThresholdIn", "0.3"}, {"ThresholdOut", "9"}}),
                           nullptr);
    const std::string printed = capture.Take();
    // One line per (condition, action): c0 (0.5,0.3,0.1), c1 zeros, c2 (-0.2,0.6,0.8), c3 (0.15,0.15,0.1)
    EXPECT_EQ(printed, "0.5\n0.3\n0.1\n0\n0\n0\n-0.2\n0.6\n0.8\n0.15\n0.15\n0.1\n");
    EXPECT_EQ(set->rules->GetName(), "RENerix");
    ASSERT_EQ(set->rules->Count(), 3);
    // The antecedent is a bare atom, not a list of one as the other two methods give.
    EXPECT_EQ(set->rules->GetRule(0).GetAntecedent()->GetKind(), TRuleExpression::ATOM);
    EXPECT_EQ(ShowRules(*set), "InputA.A => OutputA.A:0.5\nInputB.A => OutputA.B:0.6\nInputB.A => OutputA.C:0.8");
}

TEST(NetRuleExtract, UnknownMethodIsPrintedAndRefused) {
    auto net = OneRule(0.9, 0, 0, 0.9, 0);
    std::unique_ptr<TFuzzyRuleSet> set;
    testing_rulenet::CapturedStdout capture;
    ExpectTException([&] { TNetRule::ExtractRules(*net, set, Params({{"method", "Magic"}}), nullptr); },
                     "Unknown extraction method Magic", "Bad Parameter", "TNetRule::ExtractRules");
    // The name is printed before the refusal, and the variables are already set up by then; just
    // the rule list is still null.
    EXPECT_EQ(capture.Take(), "Magic\n");
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->inputs, nullptr);
    EXPECT_EQ(set->rules, nullptr);
}

TEST(NetRuleExtract, ExtractionLeavesTheNetworkAsItWas) {
    auto net = MakeNerix({3, 2}, 4, {3, 2});
    net->Initialise(-1.0, 1.0);
    // The clone is the reference snapshot. All four weight layers are compared, so the centres in
    // layers 1 and 4 are covered as well as the rule links.
    const auto copy = net->Clone();
    for (const char* method : {"RENerix", "NodeLocation", "Corvask2"}) {
        Extract(*net, Params({{"method", method}}));
        for (int wl = 1; wl <= 4; ++wl)
            EXPECT_EQ(net->GetWeightLayer(wl), static_cast<TNerix&>(*copy).GetWeightLayer(wl)) << method;
    }
}

} // namespace
