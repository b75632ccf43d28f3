// Numbers too large for a double (kept as infinity they could not be saved
// again) are refused wherever the network file holds a real.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>

#include "nbcore/netfile/NetFileTestUtil.h"

using namespace nimbrel;
using nimbrel::testing::GoldenNet;

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(NetworkFileRange, NumbersBeyondADoubleAreRefused) {
    const std::string mlp = GoldenNet("mlp.wgt");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"matrix weight", Replaced(mlp, "-1.25 T", "-1e310 T")},
        {"weight list", Replaced(mlp, "Weight=1234.500000000000000", "Weight=1e999")},
        {"neuron parameter", Replaced(mlp, "Gain=1.000000000000000", "Gain=-2e308")},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        try {
            NetworkFiler().ReadNetwork(in);
            ADD_FAILURE() << c.what << " accepted";
        } catch (const TException& e) {
            EXPECT_EQ(e.detail, "Number out of range") << c.what;
            EXPECT_EQ(e.where, "NetworkFiler::LoadNetwork") << c.what;
        }
    }
}

// The largest doubles in every form the writer uses: matrix cells (15
// significant digits), weight lists and neuron parameters (fixed, 15 decimals).
TEST(NetworkFileRange, ValuesAtTheEdgeOfTheRangeReadBack) {
    const double justAbove = std::nextafter(1.797693134862315e308, HUGE_VAL); // ...232e+308 when rounded
    auto net = nimbrel::testing::GoldenMLP();
    nimbrel::testing::SetW(*net, 0, 2, 0, 0, DBL_MAX);
    nimbrel::testing::SetW(*net, 0, 2, 0, 1, -DBL_MAX);
    nimbrel::testing::SetW(*net, 0, 2, 0, 2, -justAbove);
    nimbrel::testing::SetW(*net, 1, 2, 0, 1, DBL_MAX);
    static_cast<TGainLayer&>(net->GetLayer(3)).SetGain(-DBL_MAX);
    const std::string text = nimbrel::testing::Written(*net);
    EXPECT_NE(text.find("\n1.79769313486231e+308 T -1.79769313486231e+308 T -1.79769313486231e+308 T  /* 0 */\n"),
              std::string::npos)
        << text;
    auto back = nimbrel::testing::ReadText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->GetConnections(1, 2).GetWeight(0, 1), DBL_MAX);
    EXPECT_EQ(static_cast<TGainLayer&>(back->GetLayer(3)).Node(0).gain, -DBL_MAX);
    EXPECT_EQ(nimbrel::testing::Written(*back), text);
}

} // namespace
