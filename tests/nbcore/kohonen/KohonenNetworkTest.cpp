/*
 * Checks the self-organising map network itself: what a new one contains, which shapes it refuses,
 * how random weights are drawn, how the winning unit is found, and how unit numbers turn into grid
 * positions and back. The weights of a unit lie together in the link from layer 1 to layer 2, and
 * units are numbered with the last dimension fastest; the expected values rest on both orders.
 * CheckMap is the gate for use as a map: it passes a new one, refuses one whose layers, links or
 * dimensions do not fit, and reports the place its caller names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/kohonen/KohonenTestUtil.h"
#include "nbcore/base/TException.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetTestUtil.h"

using namespace nimbrel;
using nimbrel::testing::MapWithUnits;
using nimbrel::testing::ScriptedRand;
using nimbrel::testing::UnitWeights;
using nimbrel::testing::WeightFor;

namespace {

// The first exception ends the call, so for input that breaks several rules the text also shows
// which check comes first: sizes -3 and -4 are reported as -3.
std::string DetailOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const TException& e) {
        return e.detail + " | " + e.where;
    }
    return "<no exception>";
}

TEST(KohonenNetwork, LayersAndLinksOfANewMap) {
    TKohonenNetwork net(3, 2, {2, 4});
    EXPECT_STREQ(net.GetNetworkType(), "Kohonen");
    ASSERT_EQ(net.GetNumLayers(), 3);
    EXPECT_EQ(net.GetInputLayer(), 1);
    EXPECT_EQ(net.GetOutputLayer(), 2);
    // Layer 0 exists but has no units. The map lives between layers 1 and 2, which is why links
    // and weights are asked for by those numbers.
    EXPECT_EQ(net.GetLayer(0).Count(), 0);
    EXPECT_STREQ(net.GetLayer(1).GetLayerType(), "Input");
    EXPECT_EQ(net.InputCount(), 3);
    EXPECT_STREQ(net.GetLayer(2).GetLayerType(), "Simple");
    EXPECT_EQ(net.UnitCount(), 8);
    EXPECT_EQ(net.GetLayer(2).GetCommonActivation(), &ActLinear);
    EXPECT_STREQ(net.GetConnections(1, 2).GetConnectionsNType(), "FullyConnected");
    EXPECT_EQ(net.GetNumWeights(1), 24);
    // Filled with 1.0 beforehand, so the zeros found below must have been written by GetWeights.
    // The length is 3 inputs times 2 * 4 units.
    std::vector<double> w(24, 1.0);
    net.GetWeights(w.data(), 1);
    for (double v : w) EXPECT_EQ(v, 0.0);
    int sizes[2] = {0, 0};
    net.GetDimensions(sizes);
    EXPECT_EQ(sizes[0], 2);
    EXPECT_EQ(sizes[1], 4);
    EXPECT_NO_THROW(net.CheckMap("here"));
}

TEST(KohonenNetwork, RefusesShapesItCannotHold) {
    // Sizes are checked one by one because -3 * -4 = 12 would look like a valid product. The last
    // two cases overflow a 32-bit int if multiplied plainly: 100000 cubed is 10^15 units, and
    // 1000000 inputs times 10000 units is 10^10 weights, although 10000 units alone would be
    // allowed.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { TKohonenNetwork(0, 1, {3}); }, "Invalid number of inputs: 0"},
        {[] { TKohonenNetwork(-5, 1, {3}); }, "Invalid number of inputs: -5"},
        {[] { TKohonenNetwork(2, 0, {}); }, "Invalid number of map dimensions: 0"},
        {[] { TKohonenNetwork(2, 2, {3}); }, "Number of dimensions does not match number of array elements"},
        {[] { TKohonenNetwork(2, 2, {3, 0}); }, "Invalid map size: 0"},
        {[] { TKohonenNetwork(2, 2, {-3, -4}); }, "Invalid map size: -3"},
        {[] { TKohonenNetwork(2, 3, {100000, 100000, 100000}); }, "Map too large: more than 10000000 units"},
        {[] { TKohonenNetwork(1000000, 2, {100, 100}); }, "Map too large: too many weights"},
    };
    for (const auto& [make, detail] : cases)
        EXPECT_EQ(DetailOf(make), detail + " | TKohonenNetwork::TKohonenNetwork");
}

TEST(KohonenNetwork, RandomWeightsDrawnUnitByUnitForTheMapPairOnly) {
    ScriptedRand rand({0, 100, 32767, 20000, 7, 9});
    TKohonenNetwork net(2, 1, {3});
    net.RandomizeWeights(-1.0, 1.0);
    // Three units of two inputs need exactly six draws. One spent on another pair of layers would
    // raise the count and could shift the values compared below.
    EXPECT_EQ(rand.Draws(), 6);
    const std::vector<int> r = {0, 100, 32767, 20000, 7, 9};
    for (int u = 0; u < 3; ++u)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(UnitWeights(net, u)[i], WeightFor(-1.0, 1.0, r[u * 2 + i]));
    // Equal bounds leave nothing to choose, so the weights are set to 0.25 and the count stays at
    // 6.
    net.RandomizeWeights(0.25, 0.25);
    EXPECT_EQ(rand.Draws(), 6);
    EXPECT_EQ(UnitWeights(net, 2), (std::vector<double>{0.25, 0.25}));
}

// Three units of a one-dimensional map at (0, 0), (1, 1) and (2, 0).
TEST(KohonenNetwork, WinnerIsTheNearestUnitAndTiesGoToTheLowest) {
    auto net = MapWithUnits({3}, {{0, 0}, {1, 1}, {2, 0}});
    // Winner also copies the winning unit's weights into its second argument, which therefore
    // needs one element per input.
    double w[2] = {};
    const double x[] = {1, 0.5};  // squared distances 1.25, 0.25, 1.25
    EXPECT_EQ(net->Winner(x, w), 1);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], 1.0);
    const double tie[] = {0.5, 0.5};  // 0.5, 0.5, 2.5
    EXPECT_EQ(net->Winner(tie, w), 0);
    const double far[] = {1.5, 0.5};  // 2.5, 0.5, 0.5
    EXPECT_EQ(net->Winner(far, w), 1);
    double out[2] = {};
    // Recall delivers the weights of the winner, not its number, so the output is as wide as the
    // input.
    net->Recall(x, out);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 1.0);
}

TEST(KohonenNetwork, WinnerSearchMatchesThePlainLoopOnManyUnits) {
    // The search runs units side by side; it must agree with the plain loop,
    // ties and the units after the last full group included.
    ScriptedRand rand({3, 17, 3, 17, 29000, 5, 3, 17, 12345});
    TKohonenNetwork net(3, 2, {3, 7});
    net.RandomizeWeights(-1.0, 1.0);
    // The plain loop reads the network's own storage, with unit u at u * 3, so both searches work
    // on identical numbers.
    const double* w = net.MapWeights("test").WeightData();
    for (double a : {-1.0, -0.3, 0.0, 0.2, 0.9}) {
        const double x[] = {a, -a / 2, 0.7};
        int expected = -1;
        double best = 1.0e30;
        // 21 units do not divide into groups of 2, 4, 8 or 16, so some are left after the last
        // full group. The strict comparison below keeps the lowest unit on a tie, as Winner must.
        for (int u = 0; u < 21; ++u) {
            double d = 0.0;
            for (int i = 0; i < 3; ++i) d += (x[i] - w[u * 3 + i]) * (x[i] - w[u * 3 + i]);
            if (d < best) best = d, expected = u;
        }
        double out[3];
        EXPECT_EQ(net.Winner(x, out), expected) << a;
    }
}

TEST(KohonenNetwork, NoWinnerForValuesThatAreNotNumbersOrTooLarge) {
    auto net = MapWithUnits({2}, {{0}, {1}});
    double w[1];
    // 1.0e16 squared is about 1.0e32, above the 1.0e30 the plain loop above starts from, so no
    // unit would count as nearer there. A NaN distance is not less than anything, with the same
    // result.
    for (double v : {std::nan(""), 1.0e16, std::numeric_limits<double>::infinity()}) {
        const double x[] = {v};
        EXPECT_EQ(DetailOf([&] { net->Winner(x, w); }),
                  "No winning unit: inputs or weights too large or not numbers | TKohonenNetwork::Winner");
    }
}

TEST(KohonenNetwork, GridIndexesAreRowMajor) {
    TKohonenNetwork net(1, 2, {2, 3});
    const int expected[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    // Unit 5 of the 2 x 3 grid is (5 / 3, 5 % 3) = (1, 2), and back again 1 * 3 + 2 = 5.
    for (int u = 0; u < 6; ++u) {
        int c[2];
        net.IndexToCoords(u, c);
        EXPECT_EQ(c[0], expected[u][0]) << u;
        EXPECT_EQ(c[1], expected[u][1]) << u;
        EXPECT_EQ(net.CoordsToIndex(expected[u]), u);
    }
    const int sizes[] = {2, 3, 4};
    const int c[] = {1, 2, 3};
    // The static form takes the sizes as an argument and needs no network: (1 * 3 + 2) * 4 + 3 =
    // 23, the last of 24 units.
    EXPECT_EQ(TKohonenNetwork::CoordsToIndex(3, sizes, c), 23);
    int back[3];
    TKohonenNetwork::IndexToCoords(3, sizes, 23, back);
    EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>(c, c + 3));
}

TEST(KohonenNetwork, CopyKeepsShapeAndWeightsAndIsIndependent) {
    auto net = MapWithUnits({1, 2}, {{1, 2}, {3, 4}});
    auto copy = net->Clone();
    // Clone returns a pointer that must be cast down; a null result would mean the copy had lost
    // its map type and with it the dimensions.
    auto* map = dynamic_cast<TKohonenNetwork*>(copy.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Dimensions(), (std::vector<int>{1, 2}));
    EXPECT_EQ(UnitWeights(*map, 1), (std::vector<double>{3, 4}));
    *map->GetConnections(1, 2).GetWeight(0, 1) = 9;
    // The copy's weight from input 0 to unit 1 is now 9. The original still reads 3, so the two
    // share no weight storage.
    EXPECT_EQ(UnitWeights(*net, 1), (std::vector<double>{3, 4}));
}

TEST(KohonenNetwork, DimensionsMustFitTheMapLayer) {
    TKohonenNetwork net(2, 2, {2, 3});
    // 4 * 2 = 8 does not fit the 6 units, while 3 * 1 * 2 = 6 below does: the number of dimensions
    // may change as long as the product stays the same.
    const int bad[] = {4, 2};
    EXPECT_EQ(DetailOf([&] { net.SetDimensions(2, bad); }),
              "Map size 8 does not match the map layer's 6 units | TKohonenNetwork::SetDimensions");
    const int good[] = {3, 1, 2};
    net.SetDimensions(3, good);
    EXPECT_EQ(net.Dimensions(), (std::vector<int>{3, 1, 2}));
    // No dimensions with null sizes is accepted and clears the grid. The network then exists
    // without being usable as a map, which is left to CheckMap to report.
    net.SetDimensions(0, nullptr);
    EXPECT_EQ(net.GetNumDimensions(), 0);
    EXPECT_EQ(DetailOf([&] { net.CheckMap("X::Y"); }), "Kohonen map without dimensions | X::Y");
}

TEST(KohonenNetwork, CheckMapRefusesWhatIsNotAWholeMap) {
    // The network file reader fills an empty map; an unfinished one is refused.
    TKohonenNetwork empty;
    // The number of layers is already right here and the check still fails, so CheckMap looks at
    // more than the count.
    EXPECT_EQ(empty.GetNumLayers(), 3);
    EXPECT_EQ(empty.GetNumDimensions(), 0);
    EXPECT_EQ(DetailOf([&] { empty.CheckMap("R"); }),
              "A Kohonen map needs three layers, the input layer 1 and the map layer 2 | R");

    TKohonenNetwork extra(2, 1, {3});
    // The link from layer 1 to layer 2 is untouched; one more link, even from the empty layer 0,
    // is enough for a refusal.
    extra.Connect(0, 2);
    EXPECT_EQ(DetailOf([&] { extra.CheckMap("R"); }), "A Kohonen map links only its input layer to its map layer | R");

    TKohonenNetwork pruned(2, 1, {3});
    // The link still joins the right two layers, but its kind is wrong. Searching and training
    // address weights as a full block per unit, which a full connection provides.
    pruned.SetConnections(1, 2, std::make_unique<TPrunedConnections>(&pruned, 1, 2));
    EXPECT_EQ(DetailOf([&] { pruned.CheckMap("R"); }),
              "The input and map layers of a Kohonen map must be fully connected | R");
}

} // namespace
