#pragma once
// Networks and helpers shared by the network file tests: the three networks
// whose files are the hand-written golden files of tests/data/netfile.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/neuralnets/MLPNetwork.h"

namespace nimbrel::testing {

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string GoldenNet(const char* name) {
    return Slurp(std::filesystem::path(NIMBREL_SOURCE_DIR) / "tests/data/netfile" / name);
}

inline std::string GoldenPath(const char* name) {
    return (std::filesystem::path(NIMBREL_SOURCE_DIR) / "tests/data/netfile" / name).string();
}

inline void SetW(TBasicNetwork& net, int a, int b, int f, int t, double v) { *net.GetConnections(a, b).GetWeight(f, t) = v; }

// mlp.wgt: sizes 2, 3, 1 with bias; a hidden layer of mixed functions and
// gains, a sparse pair (weight list) and an untrainable link.
inline std::unique_ptr<TMLPNetwork> GoldenMLP() {
    auto net = std::make_unique<TMLPNetwork>(3, std::vector<int>{2, 3, 1}, true);
    auto& hidden = static_cast<TGainLayer&>(net->GetLayer(2));
    hidden.Node(1).gain = 2.0;
    hidden.Node(2).gain = 0.5;
    hidden.Node(1).SetActivation(ActTanh);
    static_cast<TGainLayer&>(net->GetLayer(3)).SetGain(1.5);
    SetW(*net, 0, 2, 0, 0, 0.5);
    SetW(*net, 0, 2, 0, 1, -1.25);
    SetW(*net, 0, 2, 0, 2, 0.125);
    SetW(*net, 0, 3, 0, 0, 1e-05);
    net->GetConnections(0, 3).FreezeWeight(0, 0);
    TBasicConnections& in = net->GetConnections(1, 2);
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 3; ++t)
            if (!(f == 0 && t == 1) && !(f == 1 && t == 2)) in.RemoveWeight(f, t);
    SetW(*net, 1, 2, 0, 1, 1234.5);
    in.FreezeWeight(0, 1);
    SetW(*net, 1, 2, 1, 2, -0.333333333333333);
    SetW(*net, 2, 3, 0, 0, 100.0);
    SetW(*net, 2, 3, 1, 0, -2.5e-07);
    SetW(*net, 2, 3, 2, 0, 0.1);
    return net;
}

// nerix.wgt: inputs with 3 and 2 MFs, 2 rules, one output with 2 MFs; a
// moved and a frozen input centre, a removed and a frozen rule link.
inline std::unique_ptr<TNerix> GoldenNerix() {
    std::vector<int> in{3, 2}, out{2};
    auto net = std::make_unique<TNerix>(2, in, 2, out, 1);
    net->Initialise(0.0, 0.0);
    SetW(*net, 1, 2, 1, 3, 0.25);
    net->GetConnections(1, 2).FreezeWeight(0, 1);
    const double rules[5][2] = {{0.1, -0.1}, {0.2, 0}, {0.3, -0.3}, {0.4, -0.4}, {0.5, -0.5}};
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 2; ++r) SetW(*net, 2, 3, c, r, rules[c][r]);
    net->GetConnections(2, 3).RemoveWeight(1, 1);
    net->GetConnections(2, 3).FreezeWeight(3, 0);
    const double actions[2][2] = {{0.75, -0.75}, {1.5, -1.5}};
    for (int r = 0; r < 2; ++r)
        for (int a = 0; a < 2; ++a) SetW(*net, 3, 4, r, a, actions[r][a]);
    return net;
}

// kohonen.wgt: 2 inputs, a 3-by-1 map.
inline std::unique_ptr<TKohonenNetwork> GoldenKohonen() {
    auto net = std::make_unique<TKohonenNetwork>(2, 2, std::vector<int>{3, 1});
    const double w[2][3] = {{0.25, -0.5, 123456.789012345}, {-1e-10, 0.75, 3.14159265358979}};
    for (int i = 0; i < 2; ++i)
        for (int u = 0; u < 3; ++u) SetW(*net, 1, 2, i, u, w[i][u]);
    return net;
}

inline std::string Written(TBasicNetwork& net) {
    std::ostringstream out;
    NetworkFiler().WriteNetwork(out, net);
    return out.str();
}

inline std::unique_ptr<TBasicNetwork> ReadText(const std::string& text) {
    std::istringstream in(text);
    return NetworkFiler().ReadNetwork(in);
}

// The refusal a text gets: "T:" and the detail of a TException (whose kind
// must be empty and where-text the reader's), "F:" and the message of a
// FileTools::Error, "" when it is accepted.
inline std::string ReadError(const std::string& text) {
    try {
        ReadText(text);
    } catch (const TException& e) {
        EXPECT_EQ(e.kind, "") << e.detail;
        EXPECT_EQ(e.where, "NetworkFiler::LoadNetwork") << e.detail;
        return "T:" + e.detail;
    } catch (const FileTools::Error& e) {
        return "F:" + e.message;
    }
    return "";
}

inline std::vector<double> RecallOf(TBasicNetwork& net, const std::vector<double>& in, int outputs) {
    std::vector<double> out(static_cast<size_t>(outputs));
    net.Recall(in.data(), out.data());
    return out;
}

} // namespace nimbrel::testing
