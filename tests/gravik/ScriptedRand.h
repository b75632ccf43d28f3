#pragma once
// Drives the process-wide generator from a script of values for one test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "nbcore/base/Random.h"

namespace nimbrel::testing {

class ScriptedRand {
public:
    // cycle: start over when the script runs out; otherwise running out fails the test.
    explicit ScriptedRand(std::vector<int> values, bool cycle = false)
        : state_(std::make_shared<State>(State{std::move(values), 0, 0, cycle})) {
        auto state = state_;
        SetRandSource([state] {
            ++state->draws;
            if (state->next >= state->values.size()) {
                if (!state->cycle || state->values.empty()) {
                    ADD_FAILURE() << "random script exhausted after " << state->values.size() << " draws";
                    return 0;
                }
                state->next = 0;
            }
            return state->values[state->next++];
        });
    }
    ~ScriptedRand() { SetRandSource(nullptr); }
    ScriptedRand(const ScriptedRand&) = delete;
    ScriptedRand& operator=(const ScriptedRand&) = delete;

    int Draws() const { return state_->draws; }
    size_t Left() const { return state_->values.size() - state_->next; }

private:
    struct State {
        std::vector<int> values;
        size_t next;
        int draws;
        bool cycle;
    };
    std::shared_ptr<State> state_;
};

} // namespace nimbrel::testing
