#pragma once
// Running the project's real programs from a test: scratch folders named after
// the running test, shell quoting, and the program's streams caught as text.
// Header-only: the test executables are globbed per folder, so a .cpp here
// would not be built.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/BrokenOutput.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/Filer.h"

namespace nimbrel::testing {

// A fresh, empty folder in the temp directory named prefix + suite + test + pid.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests carry a '/' in their names.
    for (char& c : name)
        if (c == '/') c = '_';
    auto path = std::filesystem::temp_directory_path() / (prefix + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

inline void RemoveScratchFolder(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Single quotes for the shell, with embedded quotes closed and reopened.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct PipeResult {
    bool started = false;
    std::string output;
    int raw = -1; // as pclose gives it
};

// Runs a shell command and collects what it prints on stdout.
inline PipeResult ReadCommand(const std::string& command) {
    PipeResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    r.started = true;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    r.raw = ::pclose(pipe);
    return r;
}

// The exit code of a finished child, or -1 where it did not exit normally.
inline int ExitCode(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// The NB3 console run in dir with the input file on its stdin.
inline PipeResult RunConsole(const std::filesystem::path& dir, const std::string& inputFile) {
    return ReadCommand("cd '" + dir.string() + "' && '" NIMBREL_BINARY_DIR "/bin/NB3' < '" + inputFile + "'");
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs build/bin/<program> with the arguments, in workDir when one is given;
// its streams go through files in scratch.
inline RunResult RunProgram(const std::filesystem::path& scratch, const std::string& workDir, const std::string& program,
                            const std::vector<std::string>& args) {
    std::string cmd = ShellQuote(std::string(NIMBREL_BINARY_DIR) + "/bin/" + program);
    if (!workDir.empty()) cmd = "cd " + ShellQuote(workDir) + " && " + cmd;
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    std::string out = (scratch / "run.out").string(), err = (scratch / "run.err").string();
    cmd += " >" + ShellQuote(out) + " 2>" + ShellQuote(err) + " </dev/null";
    int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = ExitCode(raw);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// A test with its own scratch folder, for tests that run a program on files.
class ProgramTest : public ::testing::Test {
protected:
    // prefix names the scratch folder; inScratch runs programs there rather than here.
    ProgramTest(std::string prefix, bool inScratch) : prefix_(std::move(prefix)), inScratch_(inScratch) {}

    void SetUp() override { dir_ = MakeScratchFolder(prefix_); }
    void TearDown() override { RemoveScratchFolder(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& Dir() const { return dir_; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::string path = Path(name);
        WriteFile(path, text);
        return path;
    }
    static std::string Read(const std::string& path) { return ReadFile(path); }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Reads a one-set data-set file back with the library's reader.
    static std::unique_ptr<Data> ReadSet(const std::string& path) {
        Filer filer;
        std::unique_ptr<Data> set;
        int rc = filer.ReadDataFile(path, set);
        EXPECT_EQ(rc, 0) << path;
        return set;
    }

    // Runs build/bin/<program> with the arguments.
    RunResult Run(const std::string& program, const std::vector<std::string>& args) const {
        return RunProgram(dir_, inScratch_ ? dir_.string() : std::string(), program, args);
    }

private:
    std::string prefix_;
    bool inScratch_;
    std::filesystem::path dir_;
};

} // namespace nimbrel::testing
