#pragma once
// Names of the inputs, conditions (input membership functions), outputs and
// actions (output membership functions) of a Nerix network. Conditions are
// numbered globally: the functions of input 0 first, then those of input 1,
// and so on; actions likewise per output. That is the order of the condition
// and action neurons, so condition k names condition neuron k.
//
// A label set holds only the counts it names; it refers to no network.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

class TNetLabel {
public:
    // Upper limit on every count (inputs, outputs, conditions, actions).
    static constexpr int32_t kMaxCount = 1 << 20;

    // Counts per input / output, or none. Given counts must have one entry
    // per variable, none negative.
    TNetLabel(int32_t numInputs, std::optional<std::vector<int32_t>> inputCounts, int32_t numOutputs,
              std::optional<std::vector<int32_t>> outputCounts);

    int32_t NumInputs() const { return numInputs_; }
    int32_t NumConditions() const { return numConditions_; }
    int32_t NumOutputs() const { return numOutputs_; }
    int32_t NumActions() const { return numActions_; }
    // Membership-function counts per input / output; null when none were given.
    const std::vector<int32_t>* InputMFCounts() const { return inputCounts_ ? &*inputCounts_ : nullptr; }
    const std::vector<int32_t>* OutputMFCounts() const { return outputCounts_ ? &*outputCounts_ : nullptr; }

    // Setters store a copy; getters return the name, or null while it is unset.
    void SetInputName(int32_t index, const std::string& name);
    const std::string* GetInputName(int32_t index) const;
    void SetConditionName(int32_t index, const std::string& name);
    const std::string* GetConditionName(int32_t index) const;
    void SetOutputName(int32_t index, const std::string& name);
    const std::string* GetOutputName(int32_t index) const;
    void SetActionName(int32_t index, const std::string& name);
    const std::string* GetActionName(int32_t index) const;

private:
    int32_t numInputs_;
    int32_t numConditions_ = 0;
    std::optional<std::vector<int32_t>> inputCounts_;
    int32_t numOutputs_;
    int32_t numActions_ = 0;
    std::optional<std::vector<int32_t>> outputCounts_;
    std::vector<std::optional<std::string>> inputNames_;
    std::vector<std::optional<std::string>> outputNames_;
    std::vector<std::optional<std::string>> conditionNames_;
    std::vector<std::optional<std::string>> actionNames_;
};

} // namespace nimbrel
