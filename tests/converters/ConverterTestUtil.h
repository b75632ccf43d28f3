#pragma once
// Helpers for the converter tests: a scratch directory per test, files made
// in the test, and the real converter programs run with their output caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Programs.h"
#include "nbcore/data/Data.h"

namespace nimbrel::testing {

// Converters run in the test's own working folder, with paths into the scratch.
class ConverterTest : public ProgramTest {
protected:
    ConverterTest() : ProgramTest("nbconv_", false) {}
};

// The rows of a set held, oldest first, inputs then outputs.
std::vector<std::vector<double>> Rows(const Data& set);

} // namespace nimbrel::testing
