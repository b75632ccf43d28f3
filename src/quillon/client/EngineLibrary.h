#pragma once
// Binds the engine library's three entry points. The library stays loaded for
// the life of this object; the program holds one for its whole run.
#include <memory>
#include <string>
#include <vector>

#include "quillon/client/NB3Lib.h"

namespace quillon {

class EngineLibrary {
public:
    // Tries each candidate in order (a path, or a plain name for the system's
    // search); null with the reasons in error when none binds all three functions.
    static std::unique_ptr<EngineLibrary> Load(const std::vector<std::string>& candidates, std::string& error);
    // The candidates for a program in programDir: the library in the library folder
    // beside it (../lib/libNB3.so.1), then the plain name for the system's search.
    static std::vector<std::string> DefaultCandidates(const std::string& programDir);

    ~EngineLibrary();
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    EngineApi Api() const;
    const std::string& Path() const { return path_; }

private:
    EngineLibrary() = default;

    void* handle_ = nullptr;
    std::string path_;
    int (*send_)(const char*) = nullptr;
    const char* (*result_)() = nullptr;
    const char* (*error_)() = nullptr;
};

} // namespace quillon
