#pragma once
// A stand-in for the engine library's three functions: records every command
// and answers from a script of replies (by exact command, or a default).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quillon/client/NB3Lib.h"

namespace quillon::test {

struct FakeReply {
    int code = 0;
    std::string result; // set as the result text when code > 0
    std::string error;  // set as the error text when code < 0
};

class FakeEngine {
public:
    std::vector<std::string> commands;
    std::map<std::string, FakeReply> replies; // by exact command text
    FakeReply defaultReply;
    bool resultSet = false, errorSet = false;
    std::string result, error;

    // Answers command with code and, as the engine does, sets the matching text.
    void Reply(const std::string& command, int code, const std::string& text = std::string()) {
        FakeReply reply;
        reply.code = code;
        (code < 0 ? reply.error : reply.result) = text;
        replies[command] = reply;
    }

    EngineApi Api() {
        EngineApi api;
        api.sendCommand = [this](const char* command) {
            commands.emplace_back(command);
            auto it = replies.find(command);
            const FakeReply& reply = it != replies.end() ? it->second : defaultReply;
            if (reply.code < 0) {
                error = reply.error;
                errorSet = true;
            } else if (reply.code > 0) {
                result = reply.result;
                resultSet = true;
            }
            return reply.code;
        };
        api.getResultString = [this]() { return resultSet ? result.c_str() : nullptr; };
        api.getErrorString = [this]() { return errorSet ? error.c_str() : nullptr; };
        return api;
    }
};

} // namespace quillon::test
