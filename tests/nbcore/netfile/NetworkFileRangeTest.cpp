// Numbers too large for a double (kept as infinity they could not be saved
// again) are refused wherever the network file holds a real.
#include <gtest/gtest.h>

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

} // namespace
