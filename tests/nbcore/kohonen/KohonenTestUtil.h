#pragma once
// Helpers shared by the Kohonen map tests.
#include <memory>
#include <string>
#include <vector>

#include "nbcore/data/Data.h"
#include "nbcore/kohonen/KohonenNetwork.h"

namespace nimbrel::testing {

// A map whose unit u has the weight vector units[u].
inline std::shared_ptr<TKohonenNetwork> MapWithUnits(const std::vector<int>& sizes,
                                                     const std::vector<std::vector<double>>& units) {
    const int inputs = static_cast<int>(units.at(0).size());
    auto net = std::make_shared<TKohonenNetwork>(inputs, static_cast<int>(sizes.size()), sizes);
    for (size_t u = 0; u < units.size(); ++u)
        for (int i = 0; i < inputs; ++i) *net->GetConnections(1, 2).GetWeight(i, static_cast<int>(u)) = units[u][i];
    return net;
}

inline std::vector<double> UnitWeights(TKohonenNetwork& net, int u) {
    std::vector<double> w;
    for (int i = 0; i < net.InputCount(); ++i) w.push_back(*net.GetConnections(1, 2).GetWeight(i, u));
    return w;
}

// A data set of the given input rows, each with the given first label ("" for none).
inline std::unique_ptr<Data> RowsOf(const std::vector<std::vector<double>>& rows,
                                    const std::vector<std::string>& labels = {}, int capacity = 0) {
    const int n = static_cast<int>(rows.at(0).size());
    auto d = std::make_unique<Data>(capacity > 0 ? capacity : static_cast<int>(rows.size()), n, 0, !labels.empty());
    for (size_t r = 0; r < rows.size(); ++r) {
        TLabelList l;
        if (!labels.empty() && !labels[r].empty()) l.AppendLabel(labels[r], 1.0);
        d->AddRow(rows[r].data(), nullptr, labels.empty() ? nullptr : &l);
    }
    return d;
}

} // namespace nimbrel::testing
