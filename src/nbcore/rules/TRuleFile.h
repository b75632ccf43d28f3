#pragma once
// The fuzzy-rule file: the rule type, the input and output membership-function
// list blocks and the rules as "if" / "  then" text lines.
//
//   if <Temp is Hot 1> and (<Wind is Strong 0.5> or not <Rain 1>)
//     then <Fan is High 0.8> and <Alarm is On 1>
//
// Antecedents are read by an operator-precedence parser. Expressions nested
// deeper than kMaxNesting are refused when read and when written, so neither
// side can run out of stack.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "nbcore/filehandler/FileTools.h"
#include "nbcore/rules/RuleModel.h"

namespace nimbrel {

class TRuleFile {
public:
    static constexpr int kMaxNesting = 1000;

    // One row of the operator table.
    struct OperatorInfoResult {
        int kind;  // 1 begins an operand, 2 follows one, 0 neither
        int cls;   // what must come next: 1 an operand, 2 an operator
        int left;  // left priority
        int right; // right priority
    };

    // Writes the whole file; nothing is written when the set cannot be written
    // so that it reads back (the TException says why).
    void SaveRules(std::ostream& out, const TFuzzyRuleSet& rules);
    // Writes the file to a temporary file beside path and renames it into
    // place. False when the file cannot be created, written or renamed; the
    // previous file is then left as it was.
    bool SaveRules(const std::string& path, const TFuzzyRuleSet& rules);
    // The file text as SaveRules writes it.
    std::string RulesText(const TFuzzyRuleSet& rules);

    std::unique_ptr<TFuzzyRuleSet> LoadRules(std::istream& in);
    // Makes LoadRules refuse a membership-function set without functions
    // before any rule is read (see TFuzzyMFFiler::RequireFunctions).
    void RequireFunctions(bool on) { requireFunctions_ = on; }

    // Rule text writers; depth 0 is the antecedent itself.
    void SaveAtom(std::ostream& out, const TMFSetList& list, const TRuleAtom& atom);
    void SaveExpression(int depth, std::ostream& out, const TMFSetList& list, const TRuleExpression& expression);

    // Reads an atom after its "<".
    void LoadAtom(std::istream& in, const TMFSetList& list, TRuleAtom& atom);
    // pending: the word read and not yet used (empty for none); on return the
    // word that ended the expression. Null at the end of the input.
    std::unique_ptr<TRuleExpression> LoadExpression(std::string& pending, int priority, int expectedKind,
                                                    std::istream& in, const TMFSetList& list);

    static OperatorInfoResult OperatorInfo(std::string_view word);

private:
    struct Parsed;
    Parsed Parse(std::string& pending, int priority, int expectedKind, std::istream& in, const TMFSetList& list,
                 int calls);
    std::string NextWord(std::string& pending, std::istream& in);

    FileTools tools_;
    bool requireFunctions_ = false;
};

} // namespace nimbrel
