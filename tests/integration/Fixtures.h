#pragma once
// Data and sessions shared by the round trips.
#include <string>
#include <vector>

#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {

// A small smooth problem, two inputs and one output in [0, 1]: the output grows
// with the first input and falls a little with the second.
inline const std::vector<std::vector<double>>& SmoothRows() {
    static const std::vector<std::vector<double>> rows = {
        {0.1, 0.2, 0.15}, {0.9, 0.1, 0.85}, {0.5, 0.5, 0.45}, {0.2, 0.9, 0.1},
        {0.8, 0.8, 0.65}, {0.3, 0.4, 0.25}, {0.6, 0.2, 0.6},  {0.4, 0.7, 0.3},
        {0.0, 0.0, 0.05}, {1.0, 1.0, 0.8}};
    return rows;
}

// "{a, b}" of some of a row's numbers.
std::string Braced(const std::vector<double>& row, size_t first, size_t count);

// Creates the set under the alias and appends the rows (inputs first).
void MakeSet(Console& nb, const std::string& alias, const std::vector<std::vector<double>>& rows, int inputs);

// The outputs of the network for the set, read row by row through "recall".
std::vector<std::vector<double>> Recall(Console& nb, const std::string& network, const std::string& data);

// The network's RMS error over the set: one epoch of a back-propagation trainer
// that changes nothing, on a copy of the network.
double EngineError(Console& nb, const std::string& network, const std::string& data);

// The target outputs of rows (the numbers after the inputs).
std::vector<std::vector<double>> Targets(const std::vector<std::vector<double>>& rows, int inputs);

} // namespace nimbrel::integration
