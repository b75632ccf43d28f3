#pragma once
// Fixtures for the command tests: an interpreter of its own per test, driven
// through ExecuteCommand, with its error and result texts readable.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "interp/core/TInterpreter.h"

namespace nimbrel::testing {

class InterpFixture : public ::testing::Test {
protected:
    std::string Error() const { return interp.GetErrorString() ? interp.GetErrorString() : "<null>"; }
    std::string Result() const { return interp.GetResultString() ? interp.GetResultString() : "<null>"; }

    TInterpreter interp;
};

// Lines run for their return code.
class CommandCodes : public InterpFixture {
protected:
    int Run(const std::string& line) { return interp.ExecuteCommand(line); }

    // Each line must fail with that text and register nothing.
    void ExpectRefusals(const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [line, text] : cases) {
            const int32_t before = interp.Count();
            EXPECT_EQ(Run(line), -1) << line;
            EXPECT_EQ(Error(), text) << line;
            EXPECT_EQ(interp.Count(), before) << line;
        }
    }
};

// Lines run for one reply each, so that a table of cases reads as a transcript.
class CommandReplies : public InterpFixture {
protected:
    // "code: text": the error text after a failure, the result text after a result.
    std::string Run(const std::string& line) {
        int r = interp.ExecuteCommand(line);
        if (r < 0) return std::to_string(r) + ": " + Error();
        if (r > 0) return std::to_string(r) + ": " + Result();
        return "0";
    }
    void Ok(const std::string& line) { ASSERT_EQ(Run(line), "0") << line; }
    std::string Structure(const std::string& alias) { return Run("query structureof " + alias); }

    struct Case {
        std::string line, reply;
    };
};

} // namespace nimbrel::testing
