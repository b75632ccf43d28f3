#pragma once
// Small rule files for the command tests.
#include <string>

namespace nimbrel::testing {

// A rule file of one input (Temp: Cold, Hot) and one output (Fan: Low, High).
inline std::string RuleFile(const std::string& rules) {
    auto set = [](const char* name, const char* a, const char* b) {
        return std::string("[MFSet]\n[MFSetInfo]\n[Name=") + name +
               " Index=0 Type=Triangular ]\n[LowerBound=0.0 UpperBound=1.0 ]\n[NumberOfMF = 2]\n[~MFSetInfo]\n"
               "[MF]\n[Name=" + a + " Index=0 Type=LeftShoulderedTriangular ]\n[Centre=0.0 RightBound=1.0 ]\n[~MF]\n"
               "[MF]\n[Name=" + b + " Index=1 Type=RightShoulderedTriangular ]\n[LeftBound=0.0 Centre=1.0 ]\n[~MF]\n"
               "[~MFSet]\n";
    };
    return "[FormatVersion = 1.0]\n[FuzzyRules]\n[RuleType = RENet]\n"
           "[MFList]\n[MFListInfo]\n[VariablesRepresented = 1]\n[ListName = Inputs]\n[~MFListInfo]\n" +
           set("Temp", "Cold", "Hot") +
           "[~MFList]\n"
           "[MFList]\n[MFListInfo]\n[VariablesRepresented = 1]\n[ListName = Outputs]\n[~MFListInfo]\n" +
           set("Fan", "Low", "High") + "[~MFList]\n[RuleList]\n" + rules + "[~RuleList]\n[~FuzzyRules]\n";
}

} // namespace nimbrel::testing
