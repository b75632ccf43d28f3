#pragma once
// Helpers for the converter tests: a scratch directory per test, files made
// in the test, and the real converter programs run with their output caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/data/Data.h"

namespace nimbrel::testing {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const;
    static std::string Read(const std::string& path);
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Runs build/bin/<program> with the arguments.
    RunResult Run(const std::string& program, const std::vector<std::string>& args) const;

    // Reads a one-set data-set file back with the library's reader.
    static std::unique_ptr<Data> ReadSet(const std::string& path);

private:
    std::filesystem::path dir_;
};

// The rows of a set held, oldest first, inputs then outputs.
std::vector<std::vector<double>> Rows(const Data& set);

} // namespace nimbrel::testing
