#pragma once
// Helpers for the tool tests: a scratch directory per test, files made in the
// test, and the real tool programs run with their streams caught.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Programs.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel::testing {

// Tools run in the scratch directory, so the files they write land there.
class ToolTest : public ProgramTest {
protected:
    ToolTest() : ProgramTest("nbtools_", true) {}

    // Library readers and writers, for files the tools read or write.
    static void WriteSet(const std::string& path, const Data& set);
    static std::unique_ptr<TBasicNetwork> ReadNetwork(const std::string& path);
    static void WriteNetwork(const std::string& path, TBasicNetwork& network);
};

// A path below the tests' data directory.
std::string TestData(const std::string& name);

// A set of rows (inputs then outputs in each row).
std::unique_ptr<Data> MakeSet(int inputs, int outputs, const std::vector<std::vector<double>>& rows);

} // namespace nimbrel::testing
