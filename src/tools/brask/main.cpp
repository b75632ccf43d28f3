// Brask: a Nerix network built from a fuzzy-rule file.
#include <fstream>
#include <memory>

#include "nbcore/base/TException.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rules/TRuleFile.h"
#include "tools/common/ToolMain.h"

using namespace nimbrel;

namespace {

// A variable without membership functions cannot become network neurons.
void CheckFunctionCounts(const TMFSetList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TBasicMFSet* set = list->GetMFSet(i);
        if (set && set->Count() <= 0)
            throw TException("NumberOfMF must be > 0", "Bad File Data", "TFuzzyMFFiler::LoadMFList", nullptr);
    }
}

int Job(int argc, char** argv) {
    if (argc != 3) {
        ToolError("Usage: Brask RuleFile NerixFile");
        return 1;
    }
    std::ifstream file;
    if (!OpenForReading(argv[1], file)) {
        ToolError(std::string("Unable to open rule file ") + argv[1]);
        return 1;
    }
    TRuleFile reader;
    std::unique_ptr<TFuzzyRuleSet> rules = reader.LoadRules(file);
    CheckFunctionCounts(rules->inputs.get());
    CheckFunctionCounts(rules->outputs.get());

    std::unique_ptr<TNerix> network = TNetRule::InsertRENet(*rules, 0.0, 0.0);
    SaveNetwork(argv[2], *network);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return RunTool(Job, argc, argv); }
