// The command interpreter fed command sequences: each input line is one
// command, run in order on a fresh interpreter, so later commands find the
// objects earlier ones made. The commands run in an emptied scratch folder
// that holds copies of the test files, so "load" finds files and "save",
// "log" and "run" stay inside it: inputs naming another folder are skipped.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "interp/core/TInterpreter.h"
#include "nbcore/base/Random.h"

using namespace nimbrel;

// No command may reach the shell: the console alone runs "@" lines.
extern "C" int system(const char*) { std::abort(); }

namespace {

constexpr size_t kMaxCommands = 64;

// The test files, by their plain names.
std::vector<std::pair<std::string, std::string>>& TestFiles() {
    static std::vector<std::pair<std::string, std::string>> files;
    return files;
}

void LoadTestFiles() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(NIMBREL_SOURCE_DIR) / "tests/data", ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), NIMBREL_SOURCE_DIR).string();
        TestFiles().emplace_back(entry.path().filename().string(), fuzz::ReadSourceFile(relative));
    }
}

// File names reach the file system as they stand: only plain names in the
// current folder are allowed.
bool StaysInScratch(std::string_view text) {
    return text.find('/') == std::string_view::npos && text.find('\\') == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

// The commands run inside the scratch folder; the fuzzer's own paths (corpus,
// artifacts) stay relative to where it was started.
class InScratch {
public:
    InScratch() : home_(std::filesystem::current_path()) {
        if (::chdir(fuzz::ScratchDir().c_str()) != 0) std::abort();
    }
    ~InScratch() {
        if (::chdir(home_.c_str()) != 0) std::abort();
    }

private:
    std::filesystem::path home_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LoadTestFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    if (!StaysInScratch(text)) return 0;
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= text.size() && lines.size() <= kMaxCommands;) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() > kMaxCommands) return 0;

    InScratch scratch;
    fuzz::ClearScratch();
    for (const auto& [name, content] : TestFiles()) fuzz::WriteScratchFile(name, content);
    SRand(1);

    TInterpreter interpreter;
    for (std::string_view line : lines) {
        const int r = interpreter.ExecuteCommand(line);
        const char* error = interpreter.GetErrorString();
        const char* result = interpreter.GetResultString();
        // A failure always has its text, and so has a result.
        if (r < 0 && error == nullptr) std::abort();
        if (r > 0 && result == nullptr) std::abort();
        // Touch both texts: they must be alive and terminated.
        if (error) (void)std::strlen(error);
        if (result) (void)std::strlen(result);
    }
    return 0;
}
