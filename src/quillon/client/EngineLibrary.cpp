/*
 * Finds the engine's shared library at run time, so a program can start without it and report why
 * it is missing. Load walks the candidate names, hands out an object only when every needed
 * function resolves, and otherwise gathers one reason per candidate. Api copies the bound pointers
 * into the struct that NB3Lib calls through. They dangle once the destructor has closed the
 * handle, so this object must outlive each client built from it.
 */
#include "quillon/client/EngineLibrary.h"

#include <dlfcn.h>

namespace quillon {

std::vector<std::string> EngineLibrary::DefaultCandidates(const std::string& programDir) {
    // The build folder and an installed tree lay the programs and the library
    // out alike, so one path relative to the program finds it in both.
    std::vector<std::string> candidates;
    // With an empty programDir the joined path would start at the file system root, so it is left
    // out.
    if (!programDir.empty()) candidates.push_back(programDir + "/" QUILLON_ENGINE_DIR "/" QUILLON_ENGINE_SONAME);
    candidates.push_back(QUILLON_ENGINE_SONAME);
    return candidates;
}

std::unique_ptr<EngineLibrary> EngineLibrary::Load(const std::vector<std::string>& candidates, std::string& error) {
    error.clear();
    for (const std::string& candidate : candidates) {
        // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be
        // tried, not in a later call.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // Read once into a variable: dlerror clears its message, so a second call would return
            // null.
            const char* why = dlerror();
            error += (why ? why : candidate + ": cannot be loaded") + std::string("\n");
            continue;
        }
        // Owns the handle from here on, so a candidate that lacks a function is closed when the
        // loop moves on.
        std::unique_ptr<EngineLibrary> library(new EngineLibrary());
        library->handle_ = handle;
        library->path_ = candidate;
        library->send_ = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "_nbSendCommand"));
        library->result_ = reinterpret_cast<const char* (*)()>(dlsym(handle, "_nbGetResultString"));
        library->error_ = reinterpret_cast<const char* (*)()>(dlsym(handle, "_nbGetErrorString"));
        if (library->send_ && library->result_ && library->error_) {
            // Drops the reasons of earlier candidates, so success leaves error empty.
            error.clear();
            return library;
        }
        error += candidate + ": the engine functions _nbSendCommand, _nbGetResultString and _nbGetErrorString "
                             "are not all exported\n";
    }
    if (!error.empty() && error.back() == '\n') error.pop_back();
    return nullptr;
}

EngineLibrary::~EngineLibrary() {
    if (handle_) dlclose(handle_);
}

EngineApi EngineLibrary::Api() const {
    EngineApi api;
    api.sendCommand = send_;
    api.getResultString = result_;
    api.getErrorString = error_;
    return api;
}

} // namespace quillon
