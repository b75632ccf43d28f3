/*
 * Turns rows of numbers into console commands and console replies back into rows of numbers.
 * MakeSet writes each row inputs first, and Targets cuts rows at the same place, so its result
 * lines up with that of Recall. Recall and EngineError work under fixed or derived names and
 * destroy what they made before they return, which leaves those names free for the next call.
 */
#include "integration/Fixtures.h"

#include <cstdio>

namespace nimbrel::integration {

std::string Braced(const std::vector<double>& row, size_t first, size_t count) {
    std::string s = "{";
    for (size_t i = 0; i < count; ++i) {
        char buffer[40];
        // Fifteen significant digits print 0.15 as "0.15", where seventeen would give
        // "0.14999999999999999".
        std::snprintf(buffer, sizeof buffer, "%.15g", row[first + i]);
        if (i) s += ", ";
        s += buffer;
    }
    return s + "}";
}

void MakeSet(Console& nb, const std::string& alias, const std::vector<std::vector<double>>& rows, int inputs) {
    // Rows of three numbers with inputs 2 give one output. A failed assertion below leaves only
    // this function, so the calling test goes on.
    int outputs = rows.empty() ? 0 : static_cast<int>(rows[0].size()) - inputs;
    ASSERT_EQ(nb("create Data alias " + alias + " inputs " + std::to_string(inputs) + " outputs " +
                 std::to_string(outputs) + " rows " + std::to_string(rows.size()) + " labels off"),
              "OK");
    for (const auto& row : rows) {
        std::string line = "append alias " + alias + " inputs " + Braced(row, 0, inputs);
        if (outputs > 0) line += " outputs " + Braced(row, inputs, outputs);
        ASSERT_EQ(nb(line), "OK") << line;
    }
}

std::vector<std::vector<double>> Recall(Console& nb, const std::string& network, const std::string& data) {
    const std::string out = "RecallOf" + network;
    EXPECT_EQ(nb("recall network " + network + " input " + data + " output " + out), "OK");
    std::vector<std::vector<double>> values;
    for (const auto& row : Rows(nb, out)) values.push_back(RealList(row, "outputs"));
    EXPECT_EQ(nb("destroy " + out), "OK");
    return values;
}

double EngineError(Console& nb, const std::string& network, const std::string& data) {
    EXPECT_EQ(nb("copy source " + network + " destination ProbeNet"), "OK");
    EXPECT_EQ(nb("create BPTrainer alias ProbeTrainer network ProbeNet"), "OK");
    double error = Number(nb.Result("train alias ProbeTrainer data " + data + " epochs 1 LearningRate 0 Momentum 0"));
    EXPECT_EQ(nb("destroy ProbeTrainer"), "OK");
    EXPECT_EQ(nb("destroy ProbeNet"), "OK");
    return error;
}

std::vector<std::vector<double>> Targets(const std::vector<std::vector<double>>& rows, int inputs) {
    std::vector<std::vector<double>> targets;
    for (const auto& row : rows) targets.emplace_back(row.begin() + inputs, row.end());
    return targets;
}

} // namespace nimbrel::integration
