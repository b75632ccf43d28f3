#pragma once
// Helpers for the tool tests: a scratch directory per test, files made in the
// test, and the real tool programs run with their streams caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel::testing {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& Dir() const { return dir_; }
    std::string Write(const std::string& name, const std::string& text) const;
    static std::string Read(const std::string& path);
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Runs build/bin/<program> with the arguments, in the scratch directory.
    RunResult Run(const std::string& program, const std::vector<std::string>& args) const;

    // Library readers and writers, for files the tools read or write.
    static std::unique_ptr<Data> ReadSet(const std::string& path);
    static void WriteSet(const std::string& path, const Data& set);
    static std::unique_ptr<TBasicNetwork> ReadNetwork(const std::string& path);
    static void WriteNetwork(const std::string& path, TBasicNetwork& network);

private:
    std::filesystem::path dir_;
};

// A path below the tests' data directory.
std::string TestData(const std::string& name);

// A set of rows (inputs then outputs in each row).
std::unique_ptr<Data> MakeSet(int inputs, int outputs, const std::vector<std::vector<double>>& rows);

} // namespace nimbrel::testing
