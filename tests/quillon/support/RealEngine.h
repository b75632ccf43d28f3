#pragma once
// The real engine library of the build, loaded once per test program, with the
// commands sent through it recorded.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "quillon/client/EngineLibrary.h"

namespace quillon::test {

class RealEngine {
public:
    static RealEngine& Instance() {
        static RealEngine engine;
        return engine;
    }

    NB3Lib& Client() { return client_; }
    // Every command sent since the last Clear().
    std::vector<std::string> commands;
    void Clear() { commands.clear(); }
    // Sends a command outside the client (set-up and checks of a test).
    int Send(const std::string& command) { return api_.sendCommand(command.c_str()); }
    std::string Result() {
        const char* text = api_.getResultString();
        return text ? text : "";
    }

private:
    RealEngine() : library_(Load()), api_(library_->Api()), client_(Recording()) {}

    static std::unique_ptr<EngineLibrary> Load() {
        std::string error;
        auto library = EngineLibrary::Load({QUILLON_ENGINE_LIBRARY}, error);
        if (!library) {
            std::fprintf(stderr, "cannot load the engine library: %s\n", error.c_str());
            std::abort();
        }
        return library;
    }

    EngineApi Recording() {
        EngineApi api = api_;
        api.sendCommand = [this](const char* command) {
            commands.emplace_back(command);
            return api_.sendCommand(command);
        };
        return api;
    }

    std::unique_ptr<EngineLibrary> library_;
    EngineApi api_;
    NB3Lib client_;
};

} // namespace quillon::test
