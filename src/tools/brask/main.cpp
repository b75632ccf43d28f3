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
    // A variable without membership functions cannot become network neurons:
    // refused as its set is read, whatever the rules say of it.
    reader.RequireFunctions(true);
    std::unique_ptr<TFuzzyRuleSet> rules = reader.LoadRules(file);

    std::unique_ptr<TNerix> network = TNetRule::InsertRENet(*rules, 0.0, 0.0);
    SaveNetwork(argv[2], *network);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return RunTool(Job, argc, argv); }
