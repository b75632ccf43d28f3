#pragma once
// The in-memory fuzzy rule set: input and output membership-function set
// lists and a named list of if-then rules. An antecedent is an expression
// tree of operator lists ("and", "or", "not") over atoms; consequences are a
// flat list of atoms.
//
// List operations take an index; -1 means the last element (removal,
// replacement) or the end (insertion). An index out of range is a broken
// invariant (NB_CHECK), since every caller computes its indexes itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/rules/MembershipFunctions.h"

namespace nimbrel {

struct TRuleAtom {
    int32_t variable = 0;   // set index in the input (antecedent) or output (consequence) list
    int32_t mf = 0;         // function index in that set; -1 names the variable alone
    double degree = 1.0;    // the atom's weight in the rule
    bool negated = false;   // the variable is not in the named function

    bool operator==(const TRuleAtom&) const = default;
};

class TRuleExprList;

class TRuleExpression {
public:
    enum Kind : int32_t { EMPTY = 0, ATOM = 1, LIST = 2 };

    TRuleExpression() = default;
    explicit TRuleExpression(const TRuleAtom& atom);
    explicit TRuleExpression(std::unique_ptr<TRuleExprList> list);
    TRuleExpression(const TRuleExpression& other);            // deep copy
    TRuleExpression& operator=(const TRuleExpression& other); // deep copy
    TRuleExpression(TRuleExpression&& other) noexcept;
    TRuleExpression& operator=(TRuleExpression&& other) noexcept;
    ~TRuleExpression();

    Kind GetKind() const { return kind_; }
    // The atom (kind ATOM) or the list (kind LIST); asking for the other is a fault.
    TRuleAtom& GetAtom();
    const TRuleAtom& GetAtom() const;
    TRuleExprList& GetList();
    const TRuleExprList& GetList() const;

    // Deletes the content and leaves the expression empty.
    void Clear();
    // Takes over kind and content; the source is left empty.
    void Move(TRuleExpression& other);

private:
    Kind kind_ = EMPTY;
    std::unique_ptr<TRuleAtom> atom_;
    std::unique_ptr<TRuleExprList> list_;
};

// An operator applied to its sub-expressions, in order.
class TRuleExprList {
public:
    explicit TRuleExprList(std::string op = "no-op", int32_t capacity = 0);
    TRuleExprList(const TRuleExprList& other) = default; // deep: items copy deeply
    TRuleExprList& operator=(const TRuleExprList& other) = default;
    TRuleExprList(TRuleExprList&&) noexcept = default;
    TRuleExprList& operator=(TRuleExprList&&) noexcept = default;
    ~TRuleExprList() = default;

    const std::string& GetOperator() const { return op_; }
    void SetOperator(std::string op) { op_ = std::move(op); }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

    TRuleExpression& GetExpression(int32_t exprnum);
    const TRuleExpression& GetExpression(int32_t exprnum) const;
    // Takes over the given expression's content (it is left empty).
    void InsertExpression(TRuleExpression& expression, int32_t exprnum = -1);
    void InsertExpression(TRuleExpression&& expression, int32_t exprnum = -1) { InsertExpression(expression, exprnum); }
    void RemoveExpression(int32_t exprnum = -1);
    void ReplaceExpression(TRuleExpression& expression, int32_t exprnum = -1);
    void Reserve(int32_t n);
    // Takes over all of the other list; it is left with no operator and no items.
    void Move(TRuleExprList& other);

private:
    friend class TRuleExpression;
    std::string op_;
    std::vector<TRuleExpression> items_;
};

class TRuleConsequenceList {
public:
    explicit TRuleConsequenceList(int32_t capacity = 0);

    int32_t Count() const { return static_cast<int32_t>(atoms_.size()); }
    TRuleAtom& GetConsequence(int32_t exprnum);
    const TRuleAtom& GetConsequence(int32_t exprnum) const;
    void InsertConsequence(const TRuleAtom& atom, int32_t exprnum = -1);
    void RemoveConsequence(int32_t exprnum = -1);
    void SetConsequence(const TRuleAtom& atom, int32_t exprnum = -1);
    void Reserve(int32_t n);

private:
    std::vector<TRuleAtom> atoms_;
};

// If the antecedent holds, every consequence holds. Either part may be absent.
class TRule {
public:
    TRule() = default;
    TRule(std::unique_ptr<TRuleExpression> antecedent, std::unique_ptr<TRuleConsequenceList> consequences)
        : antecedent_(std::move(antecedent)), consequences_(std::move(consequences)) {}
    TRule(const TRule& other); // deep copy
    TRule& operator=(const TRule& other);
    TRule(TRule&&) noexcept = default;
    TRule& operator=(TRule&&) noexcept = default;
    ~TRule() = default;

    TRuleExpression* GetAntecedent() { return antecedent_.get(); }
    const TRuleExpression* GetAntecedent() const { return antecedent_.get(); }
    TRuleConsequenceList* GetConsequences() { return consequences_.get(); }
    const TRuleConsequenceList* GetConsequences() const { return consequences_.get(); }

    void Clear();
    // Takes both parts over; the other rule is left holding none.
    void Move(TRule& other);

private:
    std::unique_ptr<TRuleExpression> antecedent_;
    std::unique_ptr<TRuleConsequenceList> consequences_;
};

class TRuleList {
public:
    explicit TRuleList(std::string name = {}, int32_t capacity = 0);

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int32_t Count() const { return static_cast<int32_t>(rules_.size()); }

    TRule& GetRule(int32_t exprnum);
    const TRule& GetRule(int32_t exprnum) const;
    // Takes the rule's parts over (the given rule is left holding none).
    void InsertRule(TRule& rule, int32_t exprnum = -1);
    void InsertRule(TRule&& rule, int32_t exprnum = -1) { InsertRule(rule, exprnum); }
    void RemoveRule(int32_t exprnum = -1);
    void ReplaceRule(TRule& rule, int32_t exprnum = -1);
    void Reserve(int32_t n);
    void Move(TRuleList& other);
    // Appends copies of the other list's rules, in order; each list keeps
    // its own rules.
    void AppendRules(const TRuleList& other);

private:
    std::string name_;
    std::vector<TRule> rules_;
};

// A whole rule set. Each part may be absent while a builder is at work.
class TFuzzyRuleSet {
public:
    TFuzzyRuleSet() = default;
    TFuzzyRuleSet(const TFuzzyRuleSet& other); // deep copy
    TFuzzyRuleSet& operator=(const TFuzzyRuleSet& other);
    TFuzzyRuleSet(TFuzzyRuleSet&&) noexcept = default;
    TFuzzyRuleSet& operator=(TFuzzyRuleSet&&) noexcept = default;
    ~TFuzzyRuleSet() = default;

    std::unique_ptr<TMFSetList> inputs;
    std::unique_ptr<TRuleList> rules;
    std::unique_ptr<TMFSetList> outputs;
};

} // namespace nimbrel
