// The engine library: one interpreter for the library's lifetime behind three
// C entry points. No exception crosses them and nothing is written anywhere.
#include "interp/enginelib/NB3.h"

#include <memory>

#include "interp/core/TInterpreter.h"

namespace {

// Made on first use, deleted when the library is unloaded.
nimbrel::TInterpreter* Engine() {
    static std::unique_ptr<nimbrel::TInterpreter> engine = std::make_unique<nimbrel::TInterpreter>();
    return engine.get();
}

} // namespace

int _nbSendCommand(const char* command) {
    try {
        return Engine()->ExecuteCommand(command ? command : "");
    } catch (...) {
        return -1;
    }
}

const char* _nbGetResultString() {
    try {
        return Engine()->GetResultString();
    } catch (...) {
        return nullptr;
    }
}

const char* _nbGetErrorString() {
    try {
        return Engine()->GetErrorString();
    } catch (...) {
        return nullptr;
    }
}
