/*
 * Holds if-then rules as owned trees and lists, and edits them mostly by moving content instead of
 * copying it. A rule list owns rules, a rule owns an antecedent expression and a consequence list,
 * and an expression holds nothing, one atom or a list of further expressions. Inserting or
 * replacing an expression or a rule empties the argument, whereas consequence atoms are copied.
 * Indexes go through Resolve before the range checks, so that -1 has become a real position by
 * then. Expression trees are freed by TRuleExpression::Clear, which uses a work list in place of
 * recursion.
 */
#include "nbcore/rules/RuleModel.h"

#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {

// -1 stands for the last element (or the end, for insertion).
int32_t Resolve(int32_t exprnum, int32_t count, bool insertion) {
    // With three elements, -1 becomes 2 for removal and 3 for insertion. With none, removal gets
    // -1 back, which then fails the caller's check for exprnum >= 0, as other negative values do.
    return exprnum == -1 ? (insertion ? count : count - 1) : exprnum;
}

} // namespace

// ---- TRuleExpression --------------------------------------------------------------

TRuleExpression::TRuleExpression(const TRuleAtom& atom) : kind_(ATOM), atom_(std::make_unique<TRuleAtom>(atom)) {}

// A null list is refused, because GetList relies on kind LIST coming with a list.
TRuleExpression::TRuleExpression(std::unique_ptr<TRuleExprList> list) {
    NB_CHECK(list != nullptr);
    kind_ = LIST;
    list_ = std::move(list);
}

TRuleExpression::TRuleExpression(const TRuleExpression& other) : kind_(other.kind_) {
    if (other.atom_) atom_ = std::make_unique<TRuleAtom>(*other.atom_);
    // Copying the list copies its items, which come back to this constructor, so the whole subtree
    // is duplicated.
    if (other.list_) list_ = std::make_unique<TRuleExprList>(*other.list_);
}

TRuleExpression& TRuleExpression::operator=(const TRuleExpression& other) {
    if (this != &other) {
        // The copy is complete before Move frees the old content, so the source may be nested
        // inside this expression, and a copy that throws changes nothing here.
        TRuleExpression copy(other);
        Move(copy);
    }
    return *this;
}

TRuleExpression::TRuleExpression(TRuleExpression&& other) noexcept
    : kind_(other.kind_), atom_(std::move(other.atom_)), list_(std::move(other.list_)) {
    // The source's pointers are null by now; its kind has to follow, or it would still claim an
    // atom or a list.
    other.kind_ = EMPTY;
}

TRuleExpression& TRuleExpression::operator=(TRuleExpression&& other) noexcept {
    if (this != &other) Move(other);
    return *this;
}

TRuleExpression::~TRuleExpression() { Clear(); }

void TRuleExpression::Clear() {
    atom_.reset();
    kind_ = EMPTY;
    if (!list_) return;
    // Nested lists are detached and freed from a work list, so a deep tree
    // (a long "or" chain reads as one) cannot exhaust the stack on the way out.
    std::vector<std::unique_ptr<TRuleExprList>> pending;
    pending.push_back(std::move(list_));
    while (!pending.empty()) {
        // The list is taken out of the vector before its children are pushed, since a push may
        // reallocate pending. It is freed at the end of this pass.
        std::unique_ptr<TRuleExprList> list = std::move(pending.back());
        pending.pop_back();
        // Each child list is pulled out of its item before the parent goes, so the items' own
        // destructors find no list and return early. For three lists nested one in another, the
        // loop runs three times and the call depth stays the same.
        for (TRuleExpression& item : list->items_) {
            if (item.list_) pending.push_back(std::move(item.list_));
        }
    }
}

void TRuleExpression::Move(TRuleExpression& other) {
    if (this == &other) return;
    // Keep the other's content alive while our own is freed: it may live inside it.
    std::unique_ptr<TRuleAtom> atom = std::move(other.atom_);
    std::unique_ptr<TRuleExprList> list = std::move(other.list_);
    Kind kind = other.kind_;
    other.kind_ = EMPTY;
    // This can destroy other itself when it is one of our nested items, as when "not X" is
    // replaced by its own X. From here on other must not be touched.
    Clear();
    kind_ = kind;
    atom_ = std::move(atom);
    list_ = std::move(list);
}

TRuleAtom& TRuleExpression::GetAtom() {
    NB_CHECK(kind_ == ATOM && atom_);
    return *atom_;
}

const TRuleAtom& TRuleExpression::GetAtom() const {
    NB_CHECK(kind_ == ATOM && atom_);
    return *atom_;
}

TRuleExprList& TRuleExpression::GetList() {
    NB_CHECK(kind_ == LIST && list_);
    return *list_;
}

const TRuleExprList& TRuleExpression::GetList() const {
    NB_CHECK(kind_ == LIST && list_);
    return *list_;
}

// ---- TRuleExprList ------------------------------------------------------------------

TRuleExprList::TRuleExprList(std::string op, int32_t capacity) : op_(std::move(op)) { Reserve(capacity); }

TRuleExpression& TRuleExprList::GetExpression(int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0 && exprnum < Count());
    // The reference points into the vector, so it does not survive an insertion that reallocates
    // or shifts the items.
    return items_[static_cast<size_t>(exprnum)];
}

const TRuleExpression& TRuleExprList::GetExpression(int32_t exprnum) const {
    return const_cast<TRuleExprList*>(this)->GetExpression(exprnum);
}

void TRuleExprList::InsertExpression(TRuleExpression& expression, int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), true);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum <= Count());
    // Taken first: the expression may be one of our own items.
    TRuleExpression taken;
    taken.Move(expression);
    // If the expression was one of our own items, its old slot stays behind as an EMPTY item and
    // the count still grows by one: moving item 0 of [a, b] to the end gives [empty, b, a].
    items_.insert(items_.begin() + exprnum, std::move(taken));
}

void TRuleExprList::RemoveExpression(int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum < Count());
    items_.erase(items_.begin() + exprnum);
}

void TRuleExprList::ReplaceExpression(TRuleExpression& expression, int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum < Count());
    // Move copes with an expression that lives inside the item being replaced, and does nothing if
    // it is that very item.
    items_[static_cast<size_t>(exprnum)].Move(expression);
}

void TRuleExprList::Reserve(int32_t n) {
    // A request at or below the current count is ignored, which also keeps a negative n away from
    // the cast.
    if (n > Count()) items_.reserve(static_cast<size_t>(n));
}

void TRuleExprList::Move(TRuleExprList& other) {
    if (this == &other) return;
    // The content is parked in a local list first, because other may sit somewhere below our own
    // items.
    TRuleExprList taken(std::move(other.op_));
    taken.items_ = std::move(other.items_);
    // The source must be emptied before the assignment at the end, which frees our old items and
    // perhaps other along with them.
    other.op_.clear();
    other.items_.clear();
    other.items_.shrink_to_fit();
    *this = std::move(taken);
}

// ---- TRuleConsequenceList ---------------------------------------------------------------

TRuleConsequenceList::TRuleConsequenceList(int32_t capacity) { Reserve(capacity); }

TRuleAtom& TRuleConsequenceList::GetConsequence(int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0 && exprnum < Count());
    return atoms_[static_cast<size_t>(exprnum)];
}

const TRuleAtom& TRuleConsequenceList::GetConsequence(int32_t exprnum) const {
    return const_cast<TRuleConsequenceList*>(this)->GetConsequence(exprnum);
}

void TRuleConsequenceList::InsertConsequence(const TRuleAtom& atom, int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), true);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum <= Count());
    // The atom is copied in, so unlike the argument of InsertExpression the caller's atom keeps
    // its value.
    atoms_.insert(atoms_.begin() + exprnum, atom);
}

void TRuleConsequenceList::RemoveConsequence(int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum < Count());
    atoms_.erase(atoms_.begin() + exprnum);
}

void TRuleConsequenceList::SetConsequence(const TRuleAtom& atom, int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum < Count());
    atoms_[static_cast<size_t>(exprnum)] = atom;
}

void TRuleConsequenceList::Reserve(int32_t n) {
    if (n > Count()) atoms_.reserve(static_cast<size_t>(n));
}

// ---- TRule -------------------------------------------------------------------------------

TRule::TRule(const TRule& other) {
    // An absent part stays absent, so a rule that is still being built can be copied as it stands.
    if (other.antecedent_) antecedent_ = std::make_unique<TRuleExpression>(*other.antecedent_);
    if (other.consequences_) consequences_ = std::make_unique<TRuleConsequenceList>(*other.consequences_);
}

TRule& TRule::operator=(const TRule& other) {
    if (this != &other) *this = TRule(other);
    return *this;
}

void TRule::Clear() {
    antecedent_.reset();
    consequences_.reset();
}

void TRule::Move(TRule& other) {
    if (this == &other) return;
    antecedent_ = std::move(other.antecedent_);
    consequences_ = std::move(other.consequences_);
}

// ---- TRuleList ------------------------------------------------------------------------------

TRuleList::TRuleList(std::string name, int32_t capacity) : name_(std::move(name)) { Reserve(capacity); }

TRule& TRuleList::GetRule(int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0 && exprnum < Count());
    return rules_[static_cast<size_t>(exprnum)];
}

const TRule& TRuleList::GetRule(int32_t exprnum) const { return const_cast<TRuleList*>(this)->GetRule(exprnum); }

void TRuleList::InsertRule(TRule& rule, int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), true);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum <= Count());
    // Taken first: the rule may be one of our own.
    TRule taken;
    taken.Move(rule);
    // A rule moved within its own list leaves a rule with neither part at its old place, and the
    // count grows by one.
    rules_.insert(rules_.begin() + exprnum, std::move(taken));
}

void TRuleList::RemoveRule(int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum < Count());
    rules_.erase(rules_.begin() + exprnum);
}

void TRuleList::ReplaceRule(TRule& rule, int32_t exprnum) {
    exprnum = Resolve(exprnum, Count(), false);
    NB_CHECK(exprnum >= 0);
    NB_CHECK(exprnum < Count());
    rules_[static_cast<size_t>(exprnum)].Move(rule);
}

void TRuleList::Reserve(int32_t n) {
    if (n > Count()) rules_.reserve(static_cast<size_t>(n));
}

void TRuleList::Move(TRuleList& other) {
    if (this == &other) return;
    name_ = std::move(other.name_);
    rules_ = std::move(other.rules_);
    // A moved-from string holds an unspecified value, so the source's name is cleared explicitly
    // to leave it truly empty.
    other.name_.clear();
    other.rules_.clear();
    other.rules_.shrink_to_fit();
}

void TRuleList::AppendRules(const TRuleList& other) {
    std::vector<TRule> copies(other.rules_); // copy first: other may be this list
    // Once this succeeds nothing below can throw, as the capacity is there and moving a rule is
    // noexcept. A failure therefore leaves the list as it was.
    rules_.reserve(rules_.size() + copies.size());
    for (TRule& r : copies) rules_.push_back(std::move(r));
}

// ---- TFuzzyRuleSet ------------------------------------------------------------------------------

TFuzzyRuleSet::TFuzzyRuleSet(const TFuzzyRuleSet& other) {
    if (other.inputs) inputs = std::make_unique<TMFSetList>(*other.inputs);
    if (other.rules) rules = std::make_unique<TRuleList>(*other.rules);
    if (other.outputs) outputs = std::make_unique<TMFSetList>(*other.outputs);
}

TFuzzyRuleSet& TFuzzyRuleSet::operator=(const TFuzzyRuleSet& other) {
    // The three parts are copied into a temporary first and then moved in, so this set never ends
    // up half old and half new.
    if (this != &other) *this = TFuzzyRuleSet(other);
    return *this;
}

} // namespace nimbrel
