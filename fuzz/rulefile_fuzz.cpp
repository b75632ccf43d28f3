// The fuzzy-rule file reader with its membership-function lists. A rule set
// it accepts and the writer takes must read back and write the same text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "FuzzSupport.h"
#include "nbcore/base/TException.h"
#include "nbcore/rules/TRuleFile.h"

using namespace nimbrel;

namespace {

std::unique_ptr<TFuzzyRuleSet> Load(std::string_view text) {
    std::istringstream in{std::string(text)};
    TRuleFile file;
    try {
        return file.LoadRules(in);
    } catch (const FileTools::Error&) {
    } catch (const TException&) {
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<TFuzzyRuleSet> rules = Load(fuzz::AsText(data, size));
    if (!rules) return 0;
    std::string first;
    try {
        first = TRuleFile().RulesText(*rules);
    } catch (const TException&) {
        return 0; // a set the writer refuses: nothing written
    }
    std::unique_ptr<TFuzzyRuleSet> again = Load(first);
    if (!again) std::abort(); // written but unreadable
    if (TRuleFile().RulesText(*again) != first) std::abort();
    return 0;
}
