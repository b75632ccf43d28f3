/*
 * Turns fuzzy rule sets into text and reads them back. Writing builds the complete text in a
 * string, recursing through each antecedent, and hands it to a stream or file at the end. Reading
 * takes the membership-function lists first, since atoms are resolved by name against them, and
 * then rule after rule. Antecedents go through an operator-precedence parser that looks one word
 * ahead; that word travels between the reading methods in the caller's string pending. Reader and
 * writer share the nesting limit kMaxNesting, and bad input or an unwritable rule set ends in a
 * TException.
 */
#include "nbcore/rules/TRuleFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "nbcore/rules/FileWord.h"
#include "nbcore/rules/TFuzzyMFFiler.h"

namespace nimbrel {

namespace {

constexpr const char* kBadFile = "Bad Rule File";
constexpr int kDegreeDigits = 6;

[[noreturn]] void RuleError(const char* kind) { throw TException(kBadFile, kind, "TRuleFile::LoadRules", nullptr); }
[[noreturn]] void AtomError(const char* kind) { throw TException(kBadFile, kind, "TRuleFile::LoadAtom", nullptr); }
// The number of the failed check becomes part of the place, as in "TRuleFile::LoadExpression(2)",
// and tells apart failures that share one message.
[[noreturn]] void IllFormed(int check) {
    throw TException(kBadFile, "Ill formed expression", "TRuleFile::LoadExpression(" + FormatInteger(check) + ")",
                     nullptr);
}
[[noreturn]] void ParseError(const char* kind) {
    throw TException(kBadFile, kind, "TRuleFile::LoadExpression", nullptr);
}
[[noreturn]] void Refuse(const std::string& detail, const char* where) {
    throw TException(detail, "Bad Rule Set", where, nullptr);
}

// A bad word of an atom goes to the standard output as well.
void Show(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// A word counts as a degree when it begins with a number.
bool LeadingNumber(std::string_view word, double& value) { return ScanDouble(word, value); }

// ---- rule text writing ------------------------------------------------------------------

void AppendAtom(std::string& s, const TMFSetList& list, const TRuleAtom& atom) {
    const char* where = "TRuleFile::SaveAtom";
    // The forms written are "<Speed is not High 0.5>" for an atom with a function and "<Speed not
    // 0.5>" for one whose mf is -1, each without "not" when the atom is not negated. LoadAtom
    // reads both.
    const TBasicMFSet* set = list.GetMFSet(atom.variable);
    if (set == nullptr) Refuse("Atom names an empty MF set slot", where);
    // The reader splits atoms into words, so a name that is not one word could not be found again.
    if (!IsFileWord(set->GetName())) Refuse("Variable name is not one word: " + set->GetName(), where);
    if (!std::isfinite(atom.degree)) Refuse("Degree is not a finite number", where);
    s += '<';
    s += set->GetName();
    if (atom.mf != -1) {
        const TBasicMF* f = set->GetMF(atom.mf);
        if (f == nullptr) Refuse("Atom names an empty MF slot", where);
        if (!IsFileWord(f->GetName())) Refuse("MF name is not one word: " + f->GetName(), where);
        s += " is ";
        if (atom.negated) s += "not ";
        s += f->GetName();
        s += ' ';
    } else {
        s += ' ';
        if (atom.negated) s += "not ";
    }
    AppendG(s, atom.degree, kDegreeDigits);
    s += '>';
}

// depth decides the brackets (0: the antecedent itself); level counts every
// list on the way down and bounds the recursion.
void AppendExpression(std::string& s, int depth, int level, const TMFSetList& list, const TRuleExpression& e) {
    const char* where = "TRuleFile::SaveExpression";
    // Tested on entry, before the expression is looked at, so that even a chain of one-item lists,
    // which adds no brackets, cannot recurse without end.
    if (level > TRuleFile::kMaxNesting) Refuse("Expression nested too deeply", where);
    if (e.GetKind() == TRuleExpression::EMPTY) Refuse("Empty expression", where);
    if (e.GetKind() == TRuleExpression::ATOM) {
        AppendAtom(s, list, e.GetAtom());
        return;
    }
    const TRuleExprList& l = e.GetList();
    const std::string& op = l.GetOperator();
    if (l.Count() == 0) Refuse("Empty expression", where);
    // A one-item list needs no operator between items. "not" is written in front, and depth + 1
    // makes a longer list below it take brackets: "not (<a> and <b>)". Another operator is dropped
    // with depth unchanged, so the item is written as if it stood there itself.
    if (l.Count() == 1) {
        if (EqualsNoCase(op, "not")) {
            s += op;
            s += ' ';
            AppendExpression(s, depth + 1, level + 1, list, l.GetExpression(0));
        } else {
            AppendExpression(s, depth, level + 1, list, l.GetExpression(0));
        }
        return;
    }
    // Two or more items can be joined only by the two operators the reader accepts between
    // operands; a "not" with several items is refused here too.
    if (!EqualsNoCase(op, "and") && !EqualsNoCase(op, "or")) Refuse("Operator cannot be written: " + op, where);
    std::string inner;
    // The items are collected apart because the blanks inside the brackets depend on the first and
    // last character of the finished text.
    for (int32_t i = 0; i < l.Count(); ++i) {
        if (i > 0) {
            inner += ' ';
            inner += op;
            inner += ' ';
        }
        AppendExpression(inner, depth + 1, level + 1, list, l.GetExpression(i));
    }
    if (depth == 0) {
        s += inner;
        return;
    }
    // "(" and ")" are word characters: a blank keeps them apart from a
    // neighbouring bracket or word ("( (", "( not", ") )").
    s += '(';
    if (inner.front() != '<') s += ' ';
    s += inner;
    if (inner.back() != '>') s += ' ';
    s += ')';
}

} // namespace

// What one call of Parse hands back; a null expr means that the input ended before an operand
// began.
struct TRuleFile::Parsed {
    std::unique_ptr<TRuleExpression> expr;
    int depth = 0; // levels of lists in expr
};

namespace {

// Called whenever a list is put around or extended by an expression, so an overdeep tree is
// stopped while it grows.
void CheckDepth(int depth) {
    if (depth > TRuleFile::kMaxNesting) ParseError("Expression nested too deeply");
}

} // namespace

// ---- writing ----------------------------------------------------------------------------------

void TRuleFile::SaveAtom(std::ostream& out, const TMFSetList& list, const TRuleAtom& atom) {
    // The atom is put together in a string first, so a refusal leaves the stream untouched.
    std::string s;
    AppendAtom(s, list, atom);
    out << s;
}

void TRuleFile::SaveExpression(int depth, std::ostream& out, const TMFSetList& list, const TRuleExpression& e) {
    std::string s;
    // With depth 0 a list of several items gets no outer brackets, with a greater depth it does.
    // level starts at 0 whatever the depth, as it guards the recursion alone.
    AppendExpression(s, depth, 0, list, e);
    out << s;
}

std::string TRuleFile::RulesText(const TFuzzyRuleSet& rules) {
    const char* where = "TRuleFile::SaveRules";
    if (!rules.inputs || !rules.outputs || !rules.rules) Refuse("Rule set is incomplete", where);
    const std::string& type = rules.rules->GetName();
    if (type.empty()) Refuse("Rule list has no name", where);
    if (!IsFileWord(type)) Refuse("Rule list name is not one word: " + type, where);

    std::ostringstream out;
    FileTools::WriteFormatVersion(out);
    FileTools::WriteBlockStart(out, "FuzzyRules", true);
    FileTools::WriteString(out, "RuleType", type, true);
    FileTools::WriteNewLine(out);
    TFuzzyMFFiler mf;
    // Inputs come before outputs, the order in which LoadRules reads them; nothing else here tells
    // the two lists apart.
    mf.SaveMFList(out, *rules.inputs);
    mf.SaveMFList(out, *rules.outputs);
    FileTools::WriteBlockStart(out, "RuleList", true);
    FileTools::WriteNewLine(out);
    std::string line;
    for (int32_t r = 0; r < rules.rules->Count(); ++r) {
        const TRule& rule = rules.rules->GetRule(r);
        if (rule.GetAntecedent() == nullptr) Refuse("Rule without antecedent", where);
        line = "if ";
        AppendExpression(line, 0, 0, *rules.inputs, *rule.GetAntecedent());
        line += "\n  then ";
        const TRuleConsequenceList* cons = rule.GetConsequences();
        // The word NULL keeps a place after "then" for a rule without consequences. LoadRules
        // insists on some word there, but takes one other than "if" or "<" as "none".
        if (cons == nullptr || cons->Count() == 0) {
            line += "NULL";
        } else {
            for (int32_t c = 0; c < cons->Count(); ++c) {
                if (c > 0) line += " and ";
                AppendAtom(line, *rules.outputs, cons->GetConsequence(c));
            }
        }
        line += "\n\n";
        out << line;
    }
    FileTools::WriteEndTag(out, "RuleList");
    FileTools::WriteNewLine(out);
    FileTools::WriteEndTag(out, "FuzzyRules");
    return std::move(out).str();
}

void TRuleFile::SaveRules(std::ostream& out, const TFuzzyRuleSet& rules) {
    // The text is complete before the first byte goes out, so a refused rule set writes nothing.
    const std::string text = RulesText(rules);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool TRuleFile::SaveRules(const std::string& path, const TFuzzyRuleSet& rules) {
    // Made before the file is opened, so a rule set that is refused throws without the path being
    // touched. The return value reports file trouble: false when opening fails, otherwise the
    // result of Commit.
    const std::string text = RulesText(rules);
    SafeFileWriter file;
    if (!file.Open(path)) return false;
    file.Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    return file.Commit();
}

// ---- reading ------------------------------------------------------------------------------------

std::unique_ptr<TFuzzyRuleSet> TRuleFile::LoadRules(std::istream& in) {
    // Filled locally and returned at the end; a failure on the way throws and frees what was read
    // so far.
    auto set = std::make_unique<TFuzzyRuleSet>();
    const std::string block = FileTools::ExpectBlockStart(tools_.ReadToken({}, in), in, "FUZZYRULES");
    std::string ruleType = FileTools::ExpectString(tools_.ReadToken(block, in), in, "RULETYPE");
    TFuzzyMFFiler mf;
    mf.RequireFunctions(requireFunctions_);
    mf.LoadMFList(in, set->inputs, block);
    mf.LoadMFList(in, set->outputs, block);
    const std::string ruleBlock = FileTools::ExpectBlockStart(tools_.ReadToken(block, in), in, "RULELIST");
    auto list = std::make_unique<TRuleList>(std::move(ruleType), 0);

    auto isWord = [](const FileTools::Token& t, std::string_view w) {
        return t.type == FileTools::TOKEN_WORD && EqualsNoCase(t.name, w);
    };
    // One token is read ahead: the one that ends the loop is not "if" and must then prove to be
    // the end tag of the rule list.
    FileTools::Token token = tools_.ReadToken(ruleBlock, in);
    while (isWord(token, "IF")) {
        std::string pending;
        // Priority 1 lies above the 0 of "then" and below that of the brackets and operators, so
        // the parse stops exactly at "then" and leaves it in pending. Kind 1 demands that the text
        // begins with an operand.
        std::unique_ptr<TRuleExpression> antecedent = LoadExpression(pending, 1, 1, in, *set->inputs);
        if (!antecedent) RuleError("Antecedent expected after 'if'");
        if (!EqualsNoCase(NextWord(pending, in), "THEN")) RuleError("Missing 'then'");

        auto consequences = std::make_unique<TRuleConsequenceList>(0);
        TRuleAtom atom;
        token = tools_.ReadToken(ruleBlock, in);
        if (isWord(token, "<")) {
            LoadAtom(in, *set->outputs, atom);
            consequences->InsertConsequence(atom);
        } else if (token.type != FileTools::TOKEN_WORD || isWord(token, "IF")) {
            // Only a single word (the writer's NULL) may stand for no consequence.
            RuleError("Consequence expected after 'then'");
        }
        // The same token serves both loops: an "and" continues the consequences, anything else
        // goes back to the outer loop as the next "if" or the end tag.
        token = tools_.ReadToken(ruleBlock, in);
        while (isWord(token, "AND")) {
            if (tools_.ReadWord(in) != "<") RuleError("Consequence expected after 'and'");
            LoadAtom(in, *set->outputs, atom);
            consequences->InsertConsequence(atom);
            token = tools_.ReadToken(ruleBlock, in);
        }
        list->InsertRule(TRule(std::move(antecedent), std::move(consequences)));
    }
    FileTools::ExpectEndTag(token, in);
    set->rules = std::move(list);
    FileTools::ExpectEndTag(tools_.ReadToken(block, in), in);
    return set;
}

void TRuleFile::LoadAtom(std::istream& in, const TMFSetList& list, TRuleAtom& atom) {
    // The caller has already taken the "<"; reading goes on up to and including the ">". An empty
    // word means that the input has ended.
    const std::string name = tools_.ReadWord(in);
    const int32_t variable = name.empty() ? -1 : list.FindMFSet(name);
    if (variable < 0) AtomError("Invalid input or output name");
    const TBasicMFSet& set = *list.GetMFSet(variable);

    // Filled apart and copied to atom on the last line, so a failed read leaves the caller's atom
    // as it was.
    TRuleAtom result;
    result.variable = variable;
    std::vector<std::string> words;
    std::string word = tools_.ReadWord(in);
    double degree = 1.0;
    if (EqualsNoCase(word, "is")) {
        for (;;) {
            word = tools_.ReadWord(in);
            if (word == ">") break;
            // Three words are the most that can follow "is": "not", the function and the degree.
            // The limit also keeps a missing ">" from swallowing the rest of the file.
            if (word.empty() || words.size() == 3) AtomError("'>' expected");
            words.push_back(std::move(word));
        }
        // A lone word is kept as the function name even when it begins with a number. In "<Speed
        // is not High 0.5>" the three words lose 0.5 as the degree, then "not", and High is left
        // to look up. Without a number the degree stays 1.
        if (words.size() >= 2 && LeadingNumber(words.back(), degree)) words.pop_back();
        if (words.size() == 3) AtomError("Extra parameter(s), '>' expected");
        if (words.size() == 2) {
            if (!EqualsNoCase(words[0], "NOT")) AtomError("Extra parameter, '>' expected");
            result.negated = true;
            words.erase(words.begin());
        }
        const int32_t mf = words.empty() ? -1 : set.FindMF(words[0]);
        if (mf < 0) AtomError("Invalid classification name");
        result.mf = mf;
    } else {
        // Without "is" the atom names no function. "<Speed>" gives degree 1, "<Speed 0.5>" gives
        // 0.5 and "<Speed not 0.5>" gives 0.5 negated; after the number is removed, a remaining
        // word must be "not".
        result.mf = -1;
        while (word != ">") {
            if (word.empty() || words.size() == 2) AtomError("'>' expected");
            words.push_back(std::move(word));
            word = tools_.ReadWord(in);
        }
        if (!words.empty() && LeadingNumber(words.back(), degree)) words.pop_back();
        if (words.size() == 1) {
            if (!EqualsNoCase(words[0], "not")) {
                Show(words[0]);
                AtomError("'is' or 'not' expected");
            }
            result.negated = true;
        } else if (words.size() == 2) {
            Show(FormatInteger(2));
            AtomError("illegal atom format");
        }
    }
    // The writer could not write an infinite degree back.
    if (!std::isfinite(degree)) AtomError("Invalid degree");
    result.degree = degree;
    atom = result;
}

TRuleFile::OperatorInfoResult TRuleFile::OperatorInfo(std::string_view word) {
    // The values are the word's own kind, the kind that must follow it, and its left and right
    // priority. An operator's left priority is weighed against the right priority of the next
    // word: in "a or b and c", 75 < 80 lets "and" take b, while in "a and b or c", 80 > 73 closes
    // the "and" first. An unknown word gets kind 0 and so fails the kind checks.
    if (EqualsNoCase(word, "and")) return {2, 1, 80, 80};
    if (EqualsNoCase(word, "or")) return {2, 1, 75, 73};
    if (EqualsNoCase(word, "not")) return {1, 1, 90, 1000};
    if (word == "(") return {1, 1, 20, 1000};
    if (word == ")") return {2, 2, 1000, 20};
    if (word == "<") return {1, 2, 900, 900};
    if (EqualsNoCase(word, "then")) return {2, 1, 0, 0};
    return {0, 0, 0, 0};
}

std::string TRuleFile::NextWord(std::string& pending, std::istream& in) {
    // The exchange empties pending as it hands the word over, so it is not delivered twice.
    if (!pending.empty()) return std::exchange(pending, std::string());
    return tools_.ReadWord(in);
}

std::unique_ptr<TRuleExpression> TRuleFile::LoadExpression(std::string& pending, int priority, int expectedKind,
                                                           std::istream& in, const TMFSetList& list) {
    // On return pending holds the word that ended the expression; the caller has to take it with
    // NextWord or it is lost.
    return Parse(pending, priority, expectedKind, in, list, 0).expr;
}

namespace {

// A new list with op as its operator and the expression as its only item.
void Wrap(std::unique_ptr<TRuleExpression>& expr, int& depth, const std::string& op) {
    // For a "not" this gives the one-item list that AppendExpression writes as a prefix.
    auto l = std::make_unique<TRuleExprList>(op, 1);
    l->InsertExpression(*expr);
    expr = std::make_unique<TRuleExpression>(std::move(l));
    CheckDepth(++depth);
}

} // namespace

// The operator-precedence parser. Words are kinds (1 begins an operand, 2
// follows one) with left and right priorities; a chain of an operator with
// equal priorities ("and") makes one list, "or" chains nest from the left,
// brackets group without a list of their own. The numbered failures are the
// checks of the parse in their order.
TRuleFile::Parsed TRuleFile::Parse(std::string& pending, int p, int e, std::istream& in, const TMFSetList& list,
                                   int calls) {
    // Each level of a written expression costs at most two calls.
    if (calls > 2 * kMaxNesting + 8) ParseError("Expression nested too deeply");
    // p is the left priority of the operator waiting for this operand; words that do not bind
    // tighter are left in pending for the caller.
    const std::string w = NextWord(pending, in);
    if (w.empty()) return {};
    const OperatorInfoResult wi = OperatorInfo(w);
    Parsed result;
    if (w == "<") {
        TRuleAtom atom;
        LoadAtom(in, list, atom);
        result.expr = std::make_unique<TRuleExpression>(atom);
    }
    if (wi.kind != e) IllFormed(1);

    bool groupOpen = false;
    if (p < wi.right) {
        std::string v = tools_.ReadWord(in);
        const OperatorInfoResult vi = OperatorInfo(v);
        if (wi.cls != vi.kind) IllFormed(2);
        pending = std::move(v);
        if (wi.left < vi.right) {
            // Reached by "(" and "not", whose operand is parsed with their own left priority. For
            // "(" that is 20, equal to the right priority of ")", so the inner call stops at the
            // bracket and leaves it to this one. An atom has left priority 900 and passes by.
            Parsed operand = Parse(pending, wi.left, wi.cls, in, list, calls + 1);
            if (!operand.expr) IllFormed(3);
            result = std::move(operand);
            if (w == "(") {
                groupOpen = true;
            } else {
                Wrap(result.expr, result.depth, w);
            }
        }
        if (pending.empty()) return result; // the input ended: the caller finds no "then"
        if (OperatorInfo(pending).kind != 2) IllFormed(4);
    }
    if (!result.expr) IllFormed(1);

    for (;;) {
        const OperatorInfoResult ni = OperatorInfo(pending);
        // A ")" has right priority 20, below the 90 of a "not" outside, so in "not (<a> and <b>)"
        // the priority test alone would leave the bracket unclosed; groupOpen lets this call take
        // it.
        if (!(p < ni.right || (groupOpen && pending == ")"))) break;
        std::string o = std::exchange(pending, std::string());
        OperatorInfoResult oi = ni;
        std::string after = tools_.ReadWord(in);
        OperatorInfoResult ai = OperatorInfo(after);
        if (oi.cls != ai.kind) IllFormed(5);
        bool stopped = false;
        // With its left priority of 1000 a ")" is finished at once, whatever follows. The next
        // word then either binds tighter than p and becomes the current operator, or is handed
        // back through pending.
        while (oi.left > ai.right) {
            if (o == ")") {
                if (!groupOpen) ParseError("Extra right bracket");
                groupOpen = false;
            } else {
                Wrap(result.expr, result.depth, o);
            }
            if (p < ai.right) {
                o = std::move(after);
                oi = ai;
                after = tools_.ReadWord(in);
                ai = OperatorInfo(after);
                if (oi.cls != ai.kind) IllFormed(6);
            } else {
                stopped = true;
                break;
            }
        }
        pending = std::move(after);
        if (stopped) continue;

        Parsed operand = Parse(pending, oi.left, oi.cls, in, list, calls + 1);
        if (!operand.expr) IllFormed(5);
        // Equal priorities mark a chain: "a and b and c" adds c to the list of a and b. "or" has
        // 75 and 73, so "a or b or c" becomes a list of the list (a or b) and c. Brackets leave no
        // trace, so "(a and b) and c" also gives one list of three.
        if (result.expr->GetKind() == TRuleExpression::LIST && EqualsNoCase(result.expr->GetList().GetOperator(), o) &&
            oi.left == oi.right) {
            result.expr->GetList().InsertExpression(*operand.expr);
            // The operand goes in one level below the existing list: a list of depth 1 that takes
            // in another of depth 1 becomes depth 2, while an atom leaves it at 1.
            result.depth = std::max(result.depth, operand.depth + 1);
        } else {
            auto l = std::make_unique<TRuleExprList>(o, 2);
            l->InsertExpression(*result.expr);
            l->InsertExpression(*operand.expr);
            result.expr = std::make_unique<TRuleExpression>(std::move(l));
            result.depth = std::max(result.depth, operand.depth) + 1;
        }
        CheckDepth(result.depth);
        // After an operand there must be an operator, a ")" or "then"; an unknown word or a second
        // operand is refused.
        if (OperatorInfo(pending).kind != 2) IllFormed(7);
    }
    // The loop also ends at "then" with the bracket still open, as in "(<a> and <b> then".
    if (groupOpen) ParseError("Missing right bracket");
    return result;
}

} // namespace nimbrel
