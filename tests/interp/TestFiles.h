#pragma once
// A private scratch folder per test, removed afterwards, and the NB3 console
// run in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/Programs.h"

namespace nimbrel::testing {

class ScratchDir {
public:
    ScratchDir() : path_(MakeScratchFolder("nimbrel_")) {}
    ~ScratchDir() { RemoveScratchFolder(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fixture that runs the NB3 console in its scratch folder.
class ConsoleTranscript : public ::testing::Test {
protected:
    // Runs NB3 in the scratch folder with the lines on its input; returns what it printed.
    std::string Run(const std::string& input) {
        std::string in = dir.File("input.txt");
        WriteFile(in, input);
        PipeResult r = RunConsole(dir.Path(), in);
        if (!r.started) return "<no console>";
        EXPECT_TRUE(WIFEXITED(r.raw) && WEXITSTATUS(r.raw) == 0);
        return r.output;
    }
    ScratchDir dir;
};

} // namespace nimbrel::testing
