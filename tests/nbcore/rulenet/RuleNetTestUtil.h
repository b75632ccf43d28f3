#pragma once
// Helpers of the rule extraction and insertion tests: small Nerix networks
// with hand-set rule links, and rule sets written compactly.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nbcore/nerix/Nerix.h"
#include "nbcore/rules/RuleModel.h"
#include "nbcore/rules/RuleTestUtil.h"
#include "nbcore/rules/TNetRule.h"

namespace nimbrel::testing_rulenet {

using testing_rules::A;
using testing_rules::E;
using testing_rules::L;

// A Nerix network with every rule link 0.0 and default centres.
inline std::unique_ptr<TNerix> MakeNerix(const std::vector<int>& in, int rules, const std::vector<int>& out) {
    auto net = std::make_unique<TNerix>(static_cast<int>(in.size()), in, rules, out, static_cast<int>(out.size()));
    net->Initialise(0.0, 0.0);
    return net;
}

// A set list of "Triangular" sets with `counts` functions each, variables
// named prefix + A, B, ... and functions "A", "B", ...
inline std::unique_ptr<TMFSetList> MakeList(const std::string& name, const std::string& prefix,
                                            const std::vector<int>& counts) {
    auto list = std::make_unique<TMFSetList>(static_cast<int32_t>(counts.size()), name);
    for (size_t i = 0; i < counts.size(); ++i) {
        auto set = std::make_unique<TBasicMFSet>("Triangular", prefix + LetterWord(static_cast<int64_t>(i)),
                                                 counts[i], 0.0, 1.0);
        for (int j = 0; j < counts[i]; ++j)
            set->SetMF(j, std::make_unique<TTriangularMF>(LetterWord(j), 0.0, 0.5, 1.0));
        list->SetMFSet(static_cast<int32_t>(i), std::move(set));
    }
    return list;
}

inline std::unique_ptr<TFuzzyRuleSet> MakeRuleSet(const std::vector<int>& in, const std::vector<int>& out) {
    auto set = std::make_unique<TFuzzyRuleSet>();
    set->inputs = MakeList("Inputs", "Input", in);
    set->outputs = MakeList("Outputs", "Output", out);
    set->rules = std::make_unique<TRuleList>("RENet");
    return set;
}

inline void AddRule(TFuzzyRuleSet& set, const TRuleExpression& antecedent, std::initializer_list<TRuleAtom> cons) {
    testing_rules::AddRule(*set.rules, antecedent, cons);
}

// Captures the standard output for its lifetime, also when a test throws.
class CapturedStdout {
public:
    CapturedStdout() { ::testing::internal::CaptureStdout(); }
    ~CapturedStdout() {
        if (!taken_) ::testing::internal::GetCapturedStdout();
    }
    std::string Take() {
        taken_ = true;
        return ::testing::internal::GetCapturedStdout();
    }

private:
    bool taken_ = false;
};

// "Input.mf:degree" atoms, lists as op(...), rules as "antecedent => consequences".
inline std::string ShowRules(const TFuzzyRuleSet& set) {
    std::string s;
    for (int32_t r = 0; r < set.rules->Count(); ++r) {
        if (r) s += "\n";
        s += testing_rules::ShowRule(set.rules->GetRule(r), set);
    }
    return s;
}

} // namespace nimbrel::testing_rulenet
