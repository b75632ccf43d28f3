/*
 * Flattens a set into nested vectors that own their values, so a test can compare all rows with
 * one EXPECT_EQ; labels are left out.
 */
#include "converters/ConverterTestUtil.h"

namespace nimbrel::testing {

std::vector<std::vector<double>> Rows(const Data& set) {
    std::vector<std::vector<double>> rows;
    set.ForEachRowOldestFirst([&](int32_t slot) {
        std::vector<double> row(set.InputsOf(slot), set.InputsOf(slot) + set.InputCount());
        row.insert(row.end(), set.OutputsOf(slot), set.OutputsOf(slot) + set.OutputCount());
        rows.push_back(row);
    });
    return rows;
}

} // namespace nimbrel::testing
