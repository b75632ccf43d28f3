/*
 * Keeps the names of a network's variables and membership functions in four tables whose sizes are
 * fixed at construction. The constructor checks the variable counts, sums the function counts into
 * the numbers of conditions and actions, and sizes the tables from these. Every public setter and
 * getter then goes through one shared helper, Set or Get, which checks the index against its table
 * and throws a TException naming the calling method. An entry without a name is an empty optional,
 * so it differs from a name that is an empty string.
 */
#include "nbcore/rules/TNetLabel.h"

#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {

[[noreturn]] void BadSize(const char* detail) {
    throw TException(detail, "Bad Parameter", "TNetLabel::TNetLabel", nullptr);
}

// Sum of the counts; checked against the limit in 64 bits.
int32_t SumCounts(int32_t variables, const std::optional<std::vector<int32_t>>& counts) {
    // Zero leaves the condition or action table empty, so every index into it is refused later.
    if (!counts) return 0;
    // The cast relies on the constructor having refused a negative variable count before this
    // call.
    if (counts->size() != static_cast<size_t>(variables)) BadSize("Membership function counts do not match");
    int64_t sum = 0;
    for (int32_t c : *counts) {
        if (c < 0) BadSize("Negative membership function count");
        // At most kMaxCount entries, each below 2^31, are added, so the 64-bit sum stays below
        // 2^51 and cannot overflow before it is checked.
        sum += c;
    }
    // Counts {3, 2} give 5, so valid indices run from 0 to 4 and index 3 is the first function of
    // variable 1.
    if (sum > TNetLabel::kMaxCount) BadSize("Too many membership functions");
    return static_cast<int32_t>(sum);
}

void Set(std::vector<std::optional<std::string>>& table, int32_t index, const std::string& name, const char* detail,
         const char* where) {
    // The sign is tested first, since a negative index cast to size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= table.size()) throw TException(detail, "Bad Parameter", where, nullptr);
    table[static_cast<size_t>(index)] = name;
}

const std::string* Get(const std::vector<std::optional<std::string>>& table, int32_t index, const char* detail,
                       const char* where) {
    if (index < 0 || static_cast<size_t>(index) >= table.size()) throw TException(detail, "Bad Parameter", where, nullptr);
    const auto& name = table[static_cast<size_t>(index)];
    // The pointer leads into the table itself, so it must not outlive the label set, and a later
    // Set on the same index changes the text behind it.
    return name ? &*name : nullptr;
}

} // namespace

TNetLabel::TNetLabel(int32_t numInputs, std::optional<std::vector<int32_t>> inputCounts, int32_t numOutputs,
                     std::optional<std::vector<int32_t>> outputCounts)
    : numInputs_(numInputs), inputCounts_(std::move(inputCounts)), numOutputs_(numOutputs),
      outputCounts_(std::move(outputCounts)) {
    // Both ranges are checked before SumCounts and the resizes, which cast these numbers to
    // size_t.
    if (numInputs < 0 || numInputs > kMaxCount) BadSize("Invalid number of inputs");
    if (numOutputs < 0 || numOutputs > kMaxCount) BadSize("Invalid number of outputs");
    // The counts were moved into the members, so the members are read here; the parameters no
    // longer hold them.
    numConditions_ = SumCounts(numInputs, inputCounts_);
    numActions_ = SumCounts(numOutputs, outputCounts_);
    inputNames_.resize(static_cast<size_t>(numInputs));
    outputNames_.resize(static_cast<size_t>(numOutputs));
    // Without counts there are no condition (action) names at all.
    conditionNames_.resize(static_cast<size_t>(numConditions_));
    actionNames_.resize(static_cast<size_t>(numActions_));
}

void TNetLabel::SetInputName(int32_t index, const std::string& name) {
    Set(inputNames_, index, name, "Input number out of bounds", "TNetLabel::SetInputName");
}
const std::string* TNetLabel::GetInputName(int32_t index) const {
    return Get(inputNames_, index, "Input number out of bounds", "TNetLabel::GetInputName");
}
void TNetLabel::SetConditionName(int32_t index, const std::string& name) {
    Set(conditionNames_, index, name, "Condition number out of bounds", "TNetLabel::SetConditionName");
}
const std::string* TNetLabel::GetConditionName(int32_t index) const {
    return Get(conditionNames_, index, "Condition number out of bounds", "TNetLabel::GetConditionName");
}
void TNetLabel::SetOutputName(int32_t index, const std::string& name) {
    Set(outputNames_, index, name, "Output number out of bounds", "TNetLabel::SetOutputName");
}
const std::string* TNetLabel::GetOutputName(int32_t index) const {
    return Get(outputNames_, index, "Output number out of bounds", "TNetLabel::GetOutputName");
}
void TNetLabel::SetActionName(int32_t index, const std::string& name) {
    Set(actionNames_, index, name, "Action number out of bounds", "TNetLabel::SetActionName");
}
const std::string* TNetLabel::GetActionName(int32_t index) const {
    return Get(actionNames_, index, "Action number out of bounds", "TNetLabel::GetActionName");
}

} // namespace nimbrel
